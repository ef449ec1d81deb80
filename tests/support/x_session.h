// A private X desktop for the end-to-end tests and the window benchmarks:
// Xvfb on a free display with one or more screens, a window manager of the
// caller's choice, programs started on it, real input through XTEST
// (xdotool), windows inspected with xprop/xwininfo and read off the screen.
// Everything started here is stopped again, also when a test fails.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "process.h"

// Xlib's connection, declared here so that its macros stay out of the tests.
struct _XDisplay;

namespace flatfour::e2e {

enum class WindowManager {
    kIcewm,    // places and focuses new windows, no task bar
    kOpenbox,  // places new windows but gives them no focus
    kTwm,      // default settings: the user places each new window by hand
    kNone,
};

const char* Name(WindowManager window_manager);

struct ScreenOptions {
    int width = 1280;
    int height = 1024;
    int depth = 24;
};

struct XSessionOptions {
    WindowManager window_manager = WindowManager::kIcewm;
    // Screen 0, 1, ...: DISPLAY=:N.1 names the second.
    std::vector<ScreenOptions> screens = {ScreenOptions{}};
};

class XSession {
public:
    explicit XSession(XSessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", the display picked by Xvfb; with a screen, ":N.S".
    const std::string& Display() const { return display_; }
    std::string Display(int screen) const { return display_ + "." + std::to_string(screen); }
    // A private directory for this session's files.
    const std::string& Directory() const { return directory_; }
    // The environment of programs on this display (on `screen` of it).
    std::vector<std::string> Environment(int screen = 0) const;
    // The X server's process, to measure what it costs.
    pid_t ServerPid() const { return server_->Pid(); }

    // Starts a program on this display.
    std::unique_ptr<Process> Launch(const std::vector<std::string>& argv,
                                    const std::string& name = "app", int screen = 0);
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
    void StartWindowManager(WindowManager window_manager);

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

// A connection of its own to a display, closed when it goes; the server then
// also destroys every window it made.
struct CloseDisplay {
    void operator()(_XDisplay* d) const;
};
using Connection = std::unique_ptr<_XDisplay, CloseDisplay>;

// Throws when the display cannot be opened, unless `may_fail`.
Connection OpenDisplay(const std::string& name, bool may_fail = false);

// The `width` x `height` area at (x, y) of `drawable` as the server holds it,
// read in one request; nothing when the server refuses (say, the window
// has gone or the area lies off the screen). X errors are caught, not fatal.
std::optional<Image> ReadArea(_XDisplay* display, unsigned long drawable, int x, int y, int width,
                              int height);

}  // namespace flatfour::e2e
