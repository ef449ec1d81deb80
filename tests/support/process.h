// Child processes for the tests and benchmarks, and what can be read about
// a running process from outside: polling with a deadline instead of
// sleeping, its resident memory and its processor time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace flatfour::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Calls `done` every `interval` until it holds or `timeout` passes; whether
// it held.
bool PollUntil(const std::function<bool()>& done, std::chrono::nanoseconds timeout,
               std::chrono::nanoseconds interval = milliseconds(20));

// This process's environment, without the variables named by `drop`
// (prefixes such as "DISPLAY=").
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop = {});

// How a process ended.
struct ExitStatus {
    bool exited = false;  // by exit(): `code` holds its status
    int code = 0;
    int signal = 0;  // otherwise the signal that ended it
    std::string Describe() const;
};

// A child process, with its stdout and stderr going to files. It dies with
// the process that started it; the destructor kills what is still running.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& output_prefix, int keep_fd = -1);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    // Its end, waiting at most `timeout`; nothing if it still runs.
    std::optional<ExitStatus> Wait(milliseconds timeout);
    bool Running();
    void Signal(int signal_number);
    // SIGTERM, then SIGKILL after `grace`; waits for the end.
    void Stop(milliseconds grace = milliseconds(2000));
    std::string Stdout() const;
    std::string Stderr() const;

private:
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    std::string stdout_path_;
    std::string stderr_path_;
};

// What a helper command printed and how it ended.
struct CommandResult {
    ExitStatus status;
    std::string out;
    std::string err;
    bool Ok() const { return status.exited && status.code == 0; }
};

// Runs a helper to its end, its output going through files named from
// `output_prefix`; throws when it does not end within `timeout`.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         const std::string& output_prefix, milliseconds timeout);

// "a b c", for messages.
std::string JoinArguments(const std::vector<std::string>& argv);

// Resident memory of a process now (VmRSS) and at its highest so far
// (VmHWM), in KiB; -1 if it is gone.
long ResidentKiB(pid_t pid);
long PeakResidentKiB(pid_t pid);

// Processor time that every thread of a process has used so far, in
// nanoseconds (0 if it is gone).
double ProcessorNanoseconds(pid_t pid);

}  // namespace flatfour::e2e
