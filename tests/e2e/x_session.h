// A private X desktop for end-to-end tests: Xvfb on a free display with
// icewm (no task bar), programs started on it, real input through XTEST
// (xdotool), windows inspected with xprop/xwininfo and read off the screen.
// Everything started here is stopped again, also when a test fails.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flatfour::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Calls `done` every `interval` until it holds or `timeout` passes; whether
// it held.
bool PollUntil(const std::function<bool()>& done, milliseconds timeout,
               milliseconds interval = milliseconds(20));

// How a process ended.
struct ExitStatus {
    bool exited = false;  // by exit(): `code` holds its status
    int code = 0;
    int signal = 0;  // otherwise the signal that ended it
    std::string Describe() const;
};

// A child process, with its stdout and stderr going to files. It dies with
// the test process; the destructor kills what is still running.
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

// A 24-bit picture, each pixel 0xRRGGBB, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool WritePpm(const std::string& path) const;  // for looking at a failure
};

struct XSessionOptions {
    bool window_manager = true;
    int screen_width = 1280;
    int screen_height = 1024;
};

class XSession {
public:
    explicit XSession(XSessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", the display picked by Xvfb.
    const std::string& Display() const { return display_; }
    // A private directory for this session's files.
    const std::string& Directory() const { return directory_; }
    // The environment of programs on this display.
    std::vector<std::string> Environment() const;

    // Starts a program on this display.
    std::unique_ptr<Process> Launch(const std::vector<std::string>& argv,
                                    const std::string& name = "app");
    // Runs a helper (xdotool, xprop, ...) to its end; throws when it does
    // not end within `timeout`.
    CommandResult Run(const std::vector<std::string>& argv,
                      milliseconds timeout = milliseconds(10000));

    // The client's top-level window with _NET_WM_PID `pid`, once visible;
    // empty if none shows within `timeout`.
    std::string FindWindow(pid_t pid, milliseconds timeout = milliseconds(10000));

    // Asks `window` to close as a window manager's close does: the
    // WM_DELETE_WINDOW message of WM_PROTOCOLS.
    void SendDeleteWindow(const std::string& window);

    // Asks the window manager to close `window` (_NET_CLOSE_WINDOW), as its
    // close command or keyboard shortcut would.
    void RequestClose(const std::string& window);

    // Puts a window of its own over the screen rectangle for a moment, as
    // another program's window would be, so that what lay beneath has to be
    // painted again. `while_covered` runs once the cover is on screen.
    void Cover(int x, int y, int width, int height,
               const std::function<void()>& while_covered = {});

    // Ends the X server at once, as a crash would.
    void KillServer();

private:
    std::string directory_;
    std::string display_;
    std::unique_ptr<Process> server_;
    std::unique_ptr<Process> window_manager_;
    int launched_ = 0;
};

// A program's top-level window on a session, driven with real input.
class AppWindow {
public:
    AppWindow(XSession& session, std::string window) : session_(session), window_(std::move(window))
    {
    }

    const std::string& Id() const { return window_; }

    // Input through XTEST to whatever has the focus, as a user's would be.
    void Key(const std::string& keysym);
    void Type(const std::string& text);
    // Moves the pointer to client pixel (x, y) of the window.
    void MoveTo(int x, int y);
    void Click(int button = 1);
    void DoubleClick(int button = 1);
    void ButtonDown(int button = 1);
    void ButtonUp(int button = 1);

    // The client area as it is on screen.
    Image Grab();
    // xprop's account of one property; xwininfo's of the window.
    std::string Property(const std::string& name);
    std::string Info();

private:
    void Xdotool(const std::vector<std::string>& args);
    XSession& session_;
    std::string window_;
};

}  // namespace flatfour::e2e
