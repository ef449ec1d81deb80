#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace flatfour::e2e {

namespace {

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Says at once which tool is missing, rather than letting a test time out.
void RequireTools(WindowManager window_manager)
{
    std::vector<std::string> tools = {"Xvfb", "xdotool", "xprop", "xwininfo"};
    if (window_manager != WindowManager::kNone) tools.emplace_back(Name(window_manager));
    std::string missing;
    for (const std::string& tool : tools) {
        if (!OnPath(tool)) missing += (missing.empty() ? "" : ", ") + tool;
    }
    if (!missing.empty())
        throw std::runtime_error("missing for the X tests: " + missing +
                                 " (Debian: xvfb xdotool x11-utils and the window manager)");
}

// The X error a request caused, caught instead of ending the process.
int last_x_error = Success;

int NoteXError(::Display*, XErrorEvent* error)
{
    last_x_error = error->error_code;
    return 0;
}

// Catches the X errors of the requests made while it lives; the first
// Sync() after a failed request reports it.
class CaughtErrors {
public:
    explicit CaughtErrors(::Display* d) : display_(d), previous_(XSetErrorHandler(NoteXError))
    {
        last_x_error = Success;
    }
    ~CaughtErrors()
    {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    CaughtErrors(const CaughtErrors&) = delete;
    CaughtErrors& operator=(const CaughtErrors&) = delete;

    int Sync()
    {
        XSync(display_, False);
        return last_x_error;
    }

private:
    ::Display* display_;
    int (*previous_)(::Display*, XErrorEvent*);
};

// Whether some client, a window manager, redirects the root window's
// children to itself: read from the root's event masks, without taking
// the redirection (which would keep the window manager out).
bool RedirectTaken(::Display* d)
{
    XWindowAttributes root{};
    return XGetWindowAttributes(d, DefaultRootWindow(d), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

// Whether a window manager that follows the desktop conventions has named
// its check window on the root.
bool CheckWindowNamed(::Display* d)
{
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

// An 8-bit channel from a pixel value and its mask, whatever the mask's width.
std::uint32_t Channel(unsigned long value, unsigned long mask)
{
    if (mask == 0) return 0;
    const unsigned long bits = (value & mask) >> std::countr_zero(mask);
    const int width = std::popcount(mask);
    if (width >= 8) return static_cast<std::uint32_t>(bits >> (width - 8));
    return static_cast<std::uint32_t>(bits * 255 / ((1ul << width) - 1));
}

}  // namespace

const char* Name(WindowManager window_manager)
{
    switch (window_manager) {
    case WindowManager::kIcewm: return "icewm";
    case WindowManager::kOpenbox: return "openbox";
    case WindowManager::kTwm: return "twm";
    case WindowManager::kNone: break;
    }
    return "none";
}

void CloseDisplay::operator()(_XDisplay* d) const
{
    XCloseDisplay(d);
}

Connection OpenDisplay(const std::string& name, bool may_fail)
{
    Connection d(XOpenDisplay(name.c_str()));
    if (d == nullptr && !may_fail) throw std::runtime_error("cannot open " + name);
    return d;
}

namespace {

// Copies `image` into rows `first_row` onwards of `out`.
void CopyRows(const XImage& image, Image& out, int first_row)
{
    const bool native = image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
                        image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
                        image.blue_mask == 0xFF;
    const int bytes = image.bits_per_pixel / 8;
    for (int row = 0; row < image.height; ++row) {
        const auto* line = reinterpret_cast<const unsigned char*>(image.data) +
                           static_cast<std::ptrdiff_t>(row) * image.bytes_per_line;
        std::uint32_t* to = out.pixels.data() + static_cast<std::size_t>(first_row + row) *
                                                    static_cast<std::size_t>(out.width);
        if (native) {
            // The common case: the server's pixels are already ours, but for
            // the unused top byte.
            std::memcpy(to, line, static_cast<std::size_t>(out.width) * 4);
            for (int column = 0; column < out.width; ++column) to[column] &= 0xFFFFFF;
            continue;
        }
        for (int column = 0; column < out.width; ++column) {
            const unsigned char* p = line + column * bytes;
            unsigned long value = 0;
            for (int b = 0; b < bytes; ++b) {
                const int shift = image.byte_order == LSBFirst ? 8 * b : 8 * (bytes - 1 - b);
                value |= static_cast<unsigned long>(p[b]) << shift;
            }
            to[column] = Channel(value, image.red_mask) << 16 |
                         Channel(value, image.green_mask) << 8 | Channel(value, image.blue_mask);
        }
    }
}

}  // namespace

std::optional<Image> ReadArea(_XDisplay* d, unsigned long drawable, int x, int y, int width,
                              int height)
{
    // Read in bands of a few hundred KiB: Xvfb answers one request for a
    // whole window's pixels some ten times slower than the same pixels in
    // bands (28 ms against 3 ms for 1018 x 736 here).
    constexpr int kBandBytes = 256 * 1024;
    const int band = std::max(1, kBandBytes / (4 * std::max(1, width)));
    Image result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    CaughtErrors errors(d);
    // The server serves no one else meanwhile, so the bands show the area as
    // it was at one moment, never half before and half after a repaint.
    struct ServerGrab {
        ::Display* display;
        explicit ServerGrab(::Display* grabbing) : display(grabbing) { XGrabServer(display); }
        ~ServerGrab()
        {
            XUngrabServer(display);
            XFlush(display);
        }
    } grab(d);
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        XImage* grabbed = XGetImage(d, drawable, x, y + top, static_cast<unsigned>(width),
                                    static_cast<unsigned>(rows), AllPlanes, ZPixmap);
        if (grabbed == nullptr || errors.Sync() != Success) {
            if (grabbed != nullptr) XDestroyImage(grabbed);
            return std::nullopt;
        }
        CopyRows(*grabbed, result, top);
        XDestroyImage(grabbed);
    }
    return result;
}

// ---------------------------------------------------------------- XSession

XSession::XSession(XSessionOptions options)
{
    RequireTools(options.window_manager);
    if (options.screens.empty()) throw std::invalid_argument("a session needs a screen");
    char dir[] = "/tmp/flatfour-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("cannot make a session directory");
    directory_ = dir;

    // Xvfb picks a free display itself and writes its number when it is
    // ready for clients.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1])};
    for (std::size_t s = 0; s < options.screens.size(); ++s) {
        const ScreenOptions& screen = options.screens[s];
        argv.insert(argv.end(),
                    {"-screen", std::to_string(s),
                     std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x" +
                         std::to_string(screen.depth)});
    }
    argv.insert(argv.end(), {"-nolisten", "tcp", "-noreset"});
    server_ = std::make_unique<Process>(argv, EnvironmentWithout(), directory_ + "/xvfb", fds[1]);
    close(fds[1]);
    std::string number;
    const Clock::time_point deadline = Clock::now() + milliseconds(10000);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start: " + server_->Stderr());
    display_ = ":" + number.substr(0, number.find('\n'));

    if (options.window_manager != WindowManager::kNone) StartWindowManager(options.window_manager);
}

void XSession::StartWindowManager(WindowManager window_manager)
{
    // Each gets a configuration of its own in the session's directory, and
    // that directory as its home, so that no user's settings apply.
    std::vector<std::string> env;
    for (const std::string& e : Environment()) {
        if (!e.starts_with("HOME=") && !e.starts_with("XDG_CONFIG_HOME=")) env.push_back(e);
    }
    env.push_back("HOME=" + directory_);
    env.push_back("XDG_CONFIG_HOME=" + directory_ + "/config");
    std::vector<std::string> argv{Name(window_manager)};
    bool follows_conventions = true;
    switch (window_manager) {
    case WindowManager::kIcewm: {
        const std::string config = directory_ + "/icewm";
        mkdir(config.c_str(), 0700);
        std::ofstream(config + "/preferences") << "ShowTaskBar=0\n";
        env.push_back("ICEWM_PRIVCFG=" + config);
        break;
    }
    case WindowManager::kOpenbox: {
        const std::string config = directory_ + "/openbox.xml";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                                 "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                                 "  <focus><focusNew>no</focusNew></focus>\n"
                                 "</openbox_config>\n";
        argv.insert(argv.end(), {"--config-file", config});
        break;
    }
    case WindowManager::kTwm: follows_conventions = false; break;
    case WindowManager::kNone: return;
    }
    const std::string name = Name(window_manager);
    window_manager_ = std::make_unique<Process>(argv, env, directory_ + "/" + name);

    // It is in charge once it redirects the root window's children to
    // itself and, if it follows the desktop conventions, names its check
    // window.
    const bool ready = PollUntil(
        [&] {
            const Connection connection = OpenDisplay(display_, true);
            ::Display* d = connection.get();
            return d != nullptr && RedirectTaken(d) &&
                   (!follows_conventions || CheckWindowNamed(d));
        },
        milliseconds(10000), milliseconds(20));
    if (!ready) {
        throw std::runtime_error(name + " did not start: " + window_manager_->Stderr());
    }
}

XSession::~XSession()
{
    window_manager_.reset();
    server_.reset();
    // Keep the directory when asked, to look at what a failed test left.
    if (std::getenv("FLATFOUR_E2E_KEEP") == nullptr)
        std::system(("rm -rf '" + directory_ + "'").c_str());
}

std::vector<std::string> XSession::Environment(int screen) const
{
    std::vector<std::string> env = EnvironmentWithout({"DISPLAY=", "WAYLAND_DISPLAY="});
    env.push_back("DISPLAY=" + (screen == 0 ? display_ : Display(screen)));
    return env;
}

std::unique_ptr<Process> XSession::Launch(const std::vector<std::string>& argv,
                                          const std::string& name, int screen)
{
    return std::make_unique<Process>(argv, Environment(screen),
                                     directory_ + "/" + name + std::to_string(++launched_));
}

CommandResult XSession::Run(const std::vector<std::string>& argv, milliseconds timeout)
{
    return RunCommand(argv, Environment(), directory_ + "/cmd" + std::to_string(++launched_),
                      timeout);
}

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
    XSendEvent(d, w, False, NoEventMask, &event);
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
    XSelectInput(d, cover, ExposureMask);
    XMapRaised(d, cover);
    XSync(d, False);
    // Shown once the server asks it to paint itself.
    XEvent event;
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
    server_->Signal(SIGKILL);
    server_->Wait(milliseconds(5000));
}

// ---------------------------------------------------------------- AppWindow

void AppWindow::Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult r = session_.Run(argv);
    if (!r.Ok()) throw std::runtime_error("'" + JoinArguments(argv) + "' failed: " + r.err);
}

void AppWindow::Key(const std::string& keysym)
{
    Xdotool({"key", keysym});
}

void AppWindow::Type(const std::string& text)
{
    Xdotool({"type", "--delay", "30", text});
}

void AppWindow::MoveTo(int x, int y)
{
    Xdotool({"mousemove", "--sync", "--window", window_, std::to_string(x), std::to_string(y)});
}

void AppWindow::Click(int button)
{
    Xdotool({"click", std::to_string(button)});
}

void AppWindow::DoubleClick(int button)
{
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

Image AppWindow::Grab()
{
    // Read straight off the screen, where the window is. (xwd walks the
    // whole window tree first, and fails now and then when the window
    // manager drops a window of its own meanwhile.)
    const Connection connection = OpenDisplay(session_.Display());
    ::Display* d = connection.get();
    const auto w = static_cast<Window>(std::stoul(window_));
    std::optional<Image> image;
    int error = Success;
    {
        CaughtErrors errors(d);
        XWindowAttributes attributes{};
        int x = 0;
        int y = 0;
        Window child = None;
        if (XGetWindowAttributes(d, w, &attributes) != 0 &&
            XTranslateCoordinates(d, w, attributes.root, 0, 0, &x, &y, &child) != 0 &&
            errors.Sync() == Success) {
            image = ReadArea(d, attributes.root, x, y, attributes.width, attributes.height);
        }
        error = errors.Sync();
    }
    if (!image) {
        throw std::runtime_error("cannot read window " + window_ + " off the screen (X error " +
                                 std::to_string(error) + ")");
    }
    return std::move(*image);
}

std::string AppWindow::Property(const std::string& name)
{
    return session_.Run({"xprop", "-id", window_, name}).out;
}

std::string AppWindow::Info()
{
    return session_.Run({"xwininfo", "-id", window_}).out;
}

}  // namespace flatfour::e2e
