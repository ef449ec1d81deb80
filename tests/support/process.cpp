/*
 * Starts and watches child processes through fork and execvpe, sends their output to files, and
 * reads from /proc what a running process uses. A Process keeps its exit status once waitpid has
 * reaped it, because a child can be reaped only once. Running, Signal and Stop all go through Wait
 * and so through that kept status. RunCommand runs a Process to its end under a deadline, and
 * PollUntil is the polling loop shared by Wait and the callers.
 */
#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

// The calling process's environment, read by EnvironmentWithout.
extern char** environ;

namespace flatfour::e2e {

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// A status that neither exited nor was signalled leaves exited false and signal 0.
ExitStatus FromWaitStatus(int status)
{
    ExitStatus s;
    if (WIFEXITED(status)) {
        s.exited = true;
        s.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        s.signal = WTERMSIG(status);
    }
    return s;
}

// A "Field:  1234 kB" line of /proc/PID/status.
long StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // atol skips the spaces and stops at " kB", so "VmRSS:   1234 kB" gives 1234; a missing
        // field or process gives -1.
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

}  // namespace

bool PollUntil(const std::function<bool()>& done, std::chrono::nanoseconds timeout,
               std::chrono::nanoseconds interval)
{
    // done runs before the deadline check, so even a zero timeout calls it once; Running relies on
    // that.
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(interval);
    }
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        bool keep = true;
        // An entry is dropped when it starts with any prefix, so "DISPLAY=" drops DISPLAY but not
        // a variable named DISPLAYS.
        for (const std::string& prefix : drop) keep = keep && !entry.starts_with(prefix);
        if (keep) env.emplace_back(entry);
    }
    return env;
}

std::string ExitStatus::Describe() const
{
    if (exited) return "exit status " + std::to_string(code);
    return "killed by signal " + std::to_string(signal);
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& output_prefix, int keep_fd)
    : stdout_path_(output_prefix + ".out"), stderr_path_(output_prefix + ".err")
{
    if (argv.empty()) throw std::invalid_argument("no program to start");
    // Everything the child needs is prepared before the fork.
    std::vector<char*> args;
    // execvpe takes char*, and the strings of argv and environment outlive the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // Read before fork, so the child can tell whether this process is still its parent.
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        // Dies with its starter, whatever ends that.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took hold; the child then has another parent and
        // quits.
        if (getppid() != parent) _exit(127);
        setpgid(0, 0);
        // Signal dispositions and the mask would otherwise be inherited from the test process
        // across exec.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Clears close-on-exec so this one descriptor survives execvpe, as Xvfb's -displayfd
        // needs.
        if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
        execvpe(args[0], args.data(), env.data());
        // Reached only when execvpe fails; 127 marks a program that did not start.
        _exit(127);
    }
}

Process::~Process()
{
    try {
        // Exceptions must not leave a destructor, so any thrown by Stop are dropped.
        Stop(milliseconds(1000));
    } catch (...) {
    }
}

std::optional<ExitStatus> Process::Wait(milliseconds timeout)
{
    // Once reaped, the status is kept, since a second waitpid for the same child would fail.
    if (status_) return status_;
    PollUntil(
        [&] {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) status_ = FromWaitStatus(status);
            // A waitpid error also ends the poll, leaving no status.
            return status_.has_value() || r < 0;
        },
        timeout, milliseconds(5));
    return status_;
}

bool Process::Running()
{
    return !Wait(milliseconds(0)).has_value();
}

void Process::Signal(int signal_number)
{
    // Only while the child is unreaped, so a pid already reaped is not signalled.
    if (Running()) kill(pid_, signal_number);
}

void Process::Stop(milliseconds grace)
{
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (Wait(grace)) return;
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored.
    Wait(milliseconds(5000));
}

std::string Process::Stdout() const
{
    return ReadFile(stdout_path_);
}

std::string Process::Stderr() const
{
    return ReadFile(stderr_path_);
}

CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         const std::string& output_prefix, milliseconds timeout)
{
    Process p(argv, environment, output_prefix);
    const std::optional<ExitStatus> status = p.Wait(timeout);
    if (!status) {
        // Stopped with a short grace before throwing, so the child does not outlive the failed
        // call.
        p.Stop(milliseconds(500));
        throw std::runtime_error("'" + JoinArguments(argv) + "' did not finish in time");
    }
    return {*status, p.Stdout(), p.Stderr()};
}

std::string JoinArguments(const std::vector<std::string>& argv)
{
    std::string text;
    // {"xdotool", "key"} gives "xdotool key".
    for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

long ResidentKiB(pid_t pid)
{
    return StatusKiB(pid, "VmRSS");
}

long PeakResidentKiB(pid_t pid)
{
    return StatusKiB(pid, "VmHWM");
}

double ProcessorNanoseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            // Skips "." and "..".
            if (entry->d_name[0] == '.') continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            double on_cpu = 0;
            // The first field of schedstat is time on the processor in nanoseconds; a thread that
            // ended meanwhile adds nothing.
            if (in >> on_cpu) total += on_cpu;
        }
        closedir(dir);
    }
    return total;
}

}  // namespace flatfour::e2e
