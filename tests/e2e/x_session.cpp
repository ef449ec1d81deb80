/*
 * Runs a throwaway X desktop for end-to-end tests. XSession makes a temporary directory and starts
 * Xvfb, which reports its display number over a pipe. It can also start icewm and wait until icewm
 * announces itself on the root window. Each program started through Launch or Run is a Process
 * whose stdout and stderr go to files in that directory and which is killed when the test process
 * dies. Helper tools run to their end through Run, while SendDeleteWindow, RequestClose, Cover and
 * AppWindow::Grab each open a short-lived Xlib connection of their own. Destruction stops the
 * window manager, then the server, then removes the directory unless FLATFOUR_E2E_KEEP is set.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace flatfour::e2e {

namespace {

// A connection of our own to the display, closed when it goes; the server
// then also destroys every window it made.
struct CloseDisplay {
    void operator()(::Display* d) const { XCloseDisplay(d); }
};
using Connection = std::unique_ptr<::Display, CloseDisplay>;

// Throws when the display cannot be opened, unless `may_fail`.
Connection OpenDisplay(const std::string& name, bool may_fail = false)
{
    Connection d(XOpenDisplay(name.c_str()));
    // With `may_fail` the caller gets an empty Connection and must check it for null, as the icewm
    // readiness poll does while the server may still refuse clients.
    if (d == nullptr && !may_fail) throw std::runtime_error("cannot open " + name);
    return d;
}

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// A normal exit sets `exited` and `code`; death by a signal sets only `signal`.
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

std::string Join(const std::vector<std::string>& argv)
{
    std::string text;
    // Puts one space between arguments, e.g. {"xdotool", "key", "a"} gives "xdotool key a"; used
    // only to build error messages.
    for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    // Falls back to "/usr/bin:/bin" when PATH is unset; empty entries are skipped below.
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Says at once which tool is missing, rather than letting a test time out.
void RequireTools()
{
    std::string missing;
    // Every missing tool is collected, so one failure names them all.
    for (const char* tool : {"Xvfb", "icewm", "xdotool", "xprop", "xwininfo"}) {
        if (!OnPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    if (!missing.empty())
        throw std::runtime_error("missing for the X tests: " + missing +
                                 " (Debian: xvfb icewm xdotool x11-utils)");
}

}  // namespace

// `done` is tested before the deadline, so even a zero timeout calls it once; Running relies on
// this for a single non-blocking check.
bool PollUntil(const std::function<bool()>& done, milliseconds timeout, milliseconds interval)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(interval);
    }
}

std::string ExitStatus::Describe() const
{
    if (exited) return "exit status " + std::to_string(code);
    return "killed by signal " + std::to_string(signal);
}

// ---------------------------------------------------------------- Process

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& output_prefix, int keep_fd)
    : stdout_path_(output_prefix + ".out"), stderr_path_(output_prefix + ".err")
{
    // Checked before forking, since args[0] is needed by execvpe.
    if (argv.empty()) throw std::invalid_argument("no program to start");
    // Everything the child needs is prepared before the fork.
    std::vector<char*> args;
    // The pointers borrow the caller's strings, which stay valid in the child until exec copies
    // them.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // Taken before the fork so the child can tell whether its parent already died before the death
    // signal was armed.
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
        // Dies with the test, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl ran, no death signal will come, so the child quits at
        // once.
        if (getppid() != parent) _exit(127);
        // A process group of its own keeps signals sent to the test's group, such as a terminal's
        // Ctrl-C, from reaching the child directly.
        setpgid(0, 0);
        // Ignored signals and the signal mask survive exec, so both are reset to defaults here.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Setup failure uses the same status 127 as a failed exec.
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Clears close-on-exec on the one descriptor the program must keep, e.g. the pipe end
        // given to Xvfb's -displayfd.
        if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
        execvpe(args[0], args.data(), env.data());
        // Reached only when exec failed.
        _exit(127);
    }
}

// Destructors must not throw, so any failure in Stop is swallowed.
Process::~Process()
{
    try {
        Stop(milliseconds(1000));
    } catch (...) {
    }
}

// A reaped pid cannot be waited for again, so the status is cached and every later call returns it
// at once.
std::optional<ExitStatus> Process::Wait(milliseconds timeout)
{
    if (status_) return status_;
    PollUntil(
        [&] {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) status_ = FromWaitStatus(status);
            // A waitpid error also ends the poll, with no status recorded.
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
    // Only signals an unreaped child, so the number cannot belong to a recycled pid.
    if (Running()) kill(pid_, signal_number);
}

void Process::Stop(milliseconds grace)
{
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (Wait(grace)) return;
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait normally ends quickly.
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

// ---------------------------------------------------------------- Image

bool Image::WritePpm(const std::string& path) const
{
    std::ofstream out(path, std::ios::binary);
    // Binary PPM header, e.g. "P6\n2 1\n255\n" for a 2×1 image.
    out << "P6\n" << width << " " << height << "\n255\n";
    for (std::uint32_t p : pixels) {
        // Each pixel's low 24 bits become three bytes, e.g. 0x336699 gives 0x33, 0x66, 0x99.
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        out.write(rgb, 3);
    }
    // False when any write, including opening the file, failed.
    return static_cast<bool>(out);
}

// ---------------------------------------------------------------- XSession

XSession::XSession(XSessionOptions options)
{
    // Fails fast, before any directory or process exists.
    RequireTools();
    char dir[] = "/tmp/flatfour-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make a session directory");
    directory_ = dir;

    // Xvfb picks a free display itself and writes its number when it is
    // ready for clients.
    int fds[2];
    // Close-on-exec keeps both ends out of other children; Process clears it only on the write end
    // inside Xvfb's child.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string screen =
        std::to_string(options.screen_width) + "x" + std::to_string(options.screen_height) + "x24";
    std::vector<std::string> env;
    // The server inherits the test's environment unchanged.
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 screen, "-nolisten", "tcp", "-noreset"},
        env, directory_ + "/xvfb", fds[1]);
    // The parent drops its write end so that read returns 0 once Xvfb exits without writing.
    close(fds[1]);
    std::string number;
    const Clock::time_point deadline = Clock::now() + milliseconds(10000);
    // Reads until a full line arrives or ten seconds pass.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Short poll slices keep the deadline check going while nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        // End of file or a read error means Xvfb is gone.
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start: " + server_->Stderr());
    // E.g. "99\n" gives ":99".
    display_ = ":" + number.substr(0, number.find('\n'));

    if (options.window_manager) {
        const std::string config = directory_ + "/icewm";
        // An error is ignored; a missing directory shows up as icewm failing to start.
        mkdir(config.c_str(), 0700);
        std::ofstream(config + "/preferences") << "ShowTaskBar=0\n";
        // icewm gets the session's display and its private configuration directory.
        std::vector<std::string> wm_env = Environment();
        wm_env.push_back("ICEWM_PRIVCFG=" + config);
        window_manager_ = std::make_unique<Process>(std::vector<std::string>{"icewm"}, wm_env,
                                                    directory_ + "/icewm");
        // The window manager is in charge once it names its check window.
        const bool ready = PollUntil(
            [&] {
                // A fresh connection on each attempt, since the server may refuse clients at
                // first.
                const Connection connection = OpenDisplay(display_, true);
                ::Display* d = connection.get();
                if (d == nullptr) return false;
                // Asks for one window-typed item; exactly one means icewm has set the check
                // window.
                const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
                Atom type = None;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                const bool found =
                    XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                       &type, &format, &count, &after, &data) == Success &&
                    count == 1;
                // Xlib may allocate data even when the count does not match, so it is freed either
                // way.
                if (data != nullptr) XFree(data);
                return found;
            },
            milliseconds(10000), milliseconds(20));
        if (!ready) throw std::runtime_error("icewm did not start: " + window_manager_->Stderr());
    }
}

XSession::~XSession()
{
    // The window manager is stopped before the server.
    window_manager_.reset();
    server_.reset();
    // Keep the directory when asked, to look at what a failed test left.
    if (std::getenv("FLATFOUR_E2E_KEEP") == nullptr)
        std::system(("rm -rf '" + directory_ + "'").c_str());
}

// Drops any inherited DISPLAY and WAYLAND_DISPLAY so programs can only reach this session's
// server, then appends the session's own DISPLAY.
std::vector<std::string> XSession::Environment() const
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=")) continue;
        env.emplace_back(entry);
    }
    env.push_back("DISPLAY=" + display_);
    return env;
}

std::unique_ptr<Process> XSession::Launch(const std::vector<std::string>& argv,
                                          const std::string& name)
{
    // The counter is shared with Run, so output files never collide, e.g. the third start named
    // "app" writes app3.out and app3.err.
    return std::make_unique<Process>(argv, Environment(),
                                     directory_ + "/" + name + std::to_string(++launched_));
}

CommandResult XSession::Run(const std::vector<std::string>& argv, milliseconds timeout)
{
    // The Process lives only for this call; its destructor finds the status already cached and
    // returns at once.
    Process p(argv, Environment(), directory_ + "/cmd" + std::to_string(++launched_));
    const std::optional<ExitStatus> status = p.Wait(timeout);
    if (!status) {
        // A helper that overran is stopped before the error is raised, so it does not outlive the
        // call.
        p.Stop(milliseconds(500));
        throw std::runtime_error("'" + Join(argv) + "' did not finish in time");
    }
    return {*status, p.Stdout(), p.Stderr()};
}

// Re-runs xdotool until it prints a window and takes its first line; returns empty on timeout,
// while an exception from Run passes straight out of the poll.
std::string XSession::FindWindow(pid_t pid, milliseconds timeout)
{
    std::string window;
    PollUntil(
        [&] {
            const CommandResult r =
                Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
            if (!r.Ok()) return false;
            window = r.out.substr(0, r.out.find('\n'));
            return !window.empty();
        },
        timeout, milliseconds(20));
    return window;
}

// The id is parsed as a decimal number; std::stoul throws on text that starts with none.
void XSession::SendDeleteWindow(const std::string& window)
{
    const Connection connection = OpenDisplay(display_);
    ::Display* d = connection.get();
    const auto w = static_cast<Window>(std::stoul(window));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent straight to the window with an empty event mask, so it goes to the client that created
    // the window rather than to window-manager selections.
    XSendEvent(d, w, False, NoEventMask, &event);
    // Sync makes sure the request reaches the server before the connection closes.
    XSync(d, False);
}

void XSession::RequestClose(const std::string& window)
{
    const Connection connection = OpenDisplay(display_);
    ::Display* d = connection.get();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::stoul(window));
    event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or the like: the user's own request
    // Sent to the root with the substructure masks, which is where the window manager listens for
    // such requests.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(d, False);
}

void XSession::Cover(int x, int y, int width, int height,
                     const std::function<void()>& while_covered)
{
    const Connection connection = OpenDisplay(display_);
    ::Display* d = connection.get();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // no window manager in between
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    const Window cover =
        XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    // Exposure is selected before mapping so the first Expose cannot be missed.
    XSelectInput(d, cover, ExposureMask);
    XMapRaised(d, cover);
    XSync(d, False);
    // Shown once the server asks it to paint itself.
    XEvent event;
    // If no Expose arrives within five seconds, `while_covered` is skipped and the cover just
    // removed.
    const bool shown =
        PollUntil([&] { return XCheckWindowEvent(d, cover, ExposureMask, &event) == True; },
                  milliseconds(5000), milliseconds(5));
    // Should it throw, closing the connection takes the cover away.
    if (shown && while_covered) while_covered();
    XDestroyWindow(d, cover);
    XSync(d, False);
}

void XSession::KillServer()
{
    // The server's later Stop in the destructor then finds it already reaped.
    server_->Signal(SIGKILL);
    server_->Wait(milliseconds(5000));
}

// ---------------------------------------------------------------- AppWindow

void AppWindow::Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult r = session_.Run(argv);
    // Any non-zero exit becomes an exception that carries xdotool's stderr.
    if (!r.Ok()) throw std::runtime_error("'" + Join(argv) + "' failed: " + r.err);
}

void AppWindow::Key(const std::string& keysym)
{
    Xdotool({"key", keysym});
}

void AppWindow::Type(const std::string& text)
{
    // 30 milliseconds between keystrokes.
    Xdotool({"type", "--delay", "30", text});
}

void AppWindow::MoveTo(int x, int y)
{
    // --window makes the coordinates relative to the window, and --sync waits until the pointer
    // has arrived.
    Xdotool({"mousemove", "--sync", "--window", window_, std::to_string(x), std::to_string(y)});
}

void AppWindow::Click(int button)
{
    Xdotool({"click", std::to_string(button)});
}

void AppWindow::DoubleClick(int button)
{
    // Two clicks 80 milliseconds apart.
    Xdotool({"click", "--repeat", "2", "--delay", "80", std::to_string(button)});
}

void AppWindow::ButtonDown(int button)
{
    Xdotool({"mousedown", std::to_string(button)});
}

void AppWindow::ButtonUp(int button)
{
    Xdotool({"mouseup", std::to_string(button)});
}

namespace {

// The X error a request caused, caught instead of ending the process.
int last_x_error = Success;

// Xlib handlers take no user data, so the code goes to a file-level variable; returning 0 lets the
// program carry on.
int NoteXError(::Display*, XErrorEvent* error)
{
    last_x_error = error->error_code;
    return 0;
}

}  // namespace

Image AppWindow::Grab()
{
    // Read straight off the screen, where the window is. (xwd walks the
    // whole window tree first, and fails now and then when the window
    // manager drops a window of its own meanwhile.)
    const Connection connection = OpenDisplay(session_.Display());
    ::Display* d = connection.get();
    XSync(d, False);
    last_x_error = Success;
    // The handler is process-wide, so the previous one is put back before any throw.
    const auto previous = XSetErrorHandler(NoteXError);
    const auto w = static_cast<Window>(std::stoul(window_));
    const Window root = DefaultRootWindow(d);
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = None;
    XImage* grabbed = nullptr;
    // Both calls return 0 on failure; the translation gives the window's origin in root
    // coordinates.
    if (XGetWindowAttributes(d, w, &attributes) != 0 &&
        XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child) != 0) {
        // Reading from the root captures whatever is visible there, including any window lying
        // over it.
        grabbed = XGetImage(d, root, x, y, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    }
    // Flushes any error still outstanding to NoteXError before the previous handler returns.
    XSync(d, False);
    XSetErrorHandler(previous);
    if (grabbed == nullptr) {
        throw std::runtime_error("cannot read window " + window_ + " off the screen (X error " +
                                 std::to_string(last_x_error) + ")");
    }
    const auto destroy = [](XImage* i) { XDestroyImage(i); };
    const std::unique_ptr<XImage, decltype(destroy)> image(grabbed, destroy);
    // Only 24 and 32 bits a pixel are decoded; others throw.
    if (image->bits_per_pixel != 32 && image->bits_per_pixel != 24) {
        throw std::runtime_error("screen of " + std::to_string(image->bits_per_pixel) +
                                 " bits a pixel");
    }
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    Image result;
    result.width = image->width;
    result.height = image->height;
    result.pixels.reserve(static_cast<std::size_t>(result.width) *
                          static_cast<std::size_t>(result.height));
    for (int row = 0; row < result.height; ++row) {
        for (int column = 0; column < result.width; ++column) {
            const unsigned long value = XGetPixel(image.get(), column, row);
            std::uint32_t rgb = 0;
            for (unsigned long mask : masks) {
                const unsigned long channel =
                    mask == 0 ? 0 : (value & mask) >> std::countr_zero(mask);
                // Channels are appended in red, green, blue order, building 0xRRGGBB.
                rgb = (rgb << 8) | static_cast<std::uint32_t>(channel & 0xFF);
            }
            result.pixels.push_back(rgb);
        }
    }
    return result;
}

std::string AppWindow::Property(const std::string& name)
{
    // Returns stdout whatever xprop's exit status, so an unknown property gives whatever it
    // printed.
    return session_.Run({"xprop", "-id", window_, name}).out;
}

std::string AppWindow::Info()
{
    // Like Property, the exit status is ignored.
    return session_.Run({"xwininfo", "-id", window_}).out;
}

}  // namespace flatfour::e2e
