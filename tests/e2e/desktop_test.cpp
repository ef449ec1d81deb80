// The program on the X desktops people run, beyond the 24-bit, one-screen
// icewm desktop of the other tests: each case in the setup that shows its
// fault (colour depths, window managers that give no focus or place by
// hand, a second screen, fullscreen, close signals at any moment, the pointer
// leaving across the border, the icon, a Wayland session).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "geometry.h"
#include "platform.h"
#include "steps.h"

// After the tests' own headers: Xlib's macros would clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace flatfour::e2e {
namespace {

// flatfour started on a session, its window not yet looked for.
struct Started {
    std::unique_ptr<Process> process;
    std::unique_ptr<AppWindow> window;

    // Finds the window once it is visible; false if none shows.
    bool FindWindow(XSession& session, milliseconds timeout = milliseconds(10000))
    {
        const std::string id = session.FindWindow(process->Pid(), timeout);
        if (id.empty()) return false;
        window = std::make_unique<AppWindow>(session, id);
        return true;
    }
};

Started Start(XSession& session, int screen = 0)
{
    return {session.Launch({FLATFOUR_EXE}, "flatfour", screen), nullptr};
}

// A look at the screen and the frame it shows, for a RunningJudge.
Sighting Look(AppWindow& window)
{
    const Clock::time_point begin = Clock::now();
    const int frame = MatchFrame(window.Grab());
    return {begin, Clock::now(), frame};
}

bool PlaysForwards(AppWindow& window, milliseconds timeout)
{
    RunningJudge judge(+1, kStartPace);
    return PollUntil([&] { return judge.See(Look(window)); }, timeout, milliseconds(1));
}

// ------------------------------------------------------------ colour depth

// A frame as a screen of so many bits a colour shows it, read back as the
// harness reads any screen (each channel scaled to 8 bits): SDL drops the
// low bits of each 8-bit channel.
std::uint32_t AtDepth(std::uint32_t rgb, const std::array<int, 3>& bits)
{
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t v = (rgb >> (16 - 8 * c)) & 0xFF;
        const int b = bits[static_cast<std::size_t>(c)];
        const std::uint32_t shown = b >= 8 ? v : (v >> (8 - b)) * 255 / ((1u << b) - 1);
        out |= shown << (16 - 8 * c);
    }
    return out;
}

// The frames as a screen of `bits` shows them.
std::vector<Image> FramesAtDepth(const std::array<int, 3>& bits)
{
    std::vector<Image> frames;
    for (int f = 1; f <= kFrameCount; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "/frame%02d.jpg", f);
        Image frame = DecodeJpegFile(FLATFOUR_FRAME_DIR + std::string(name));
        for (std::uint32_t& p : frame.pixels) p = AtDepth(p, bits);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Which of `frames` fills the visible inner area of `client`, pixel for
// pixel; 0 if none.
int MatchAmong(const Image& client, const std::vector<Image>& frames)
{
    if (client.width != kClientWidth || client.height != kClientHeight) return 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        if (client.SameArea(kBorder, kBorder, frames[f], 0, 0, kInnerWidth,
                            kClientHeight - kBorder))
            return static_cast<int>(f) + 1;
    }
    return 0;
}

struct DepthCase {
    int depth;
    std::array<int, 3> bits;  // red, green, blue
};

class ColourDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(ColourDepth, PlaysShowingEachFrameAsExactlyAsTheDepthAllows)
{
    const DepthCase& c = GetParam();
    const std::vector<Image> frames = FramesAtDepth(c.bits);
    XSession session({.screens = {{.depth = c.depth}}});
    Started app = Start(session);
    ASSERT_TRUE(app.FindWindow(session)) << app.process->Stderr();
    // Frame after frame, each whole, while it plays.
    std::vector<int> seen;
    Image last;
    PollUntil(
        [&] {
            last = app.window->Grab();
            const int f = MatchAmong(last, frames);
            if (f != 0 && (seen.empty() || seen.back() != f)) seen.push_back(f);
            return seen.size() >= 4;
        },
        milliseconds(10000), milliseconds(5));
    if (seen.size() < 4) last.WritePpm(session.Directory() + "/last.ppm");
    EXPECT_GE(seen.size(), 4u) << "frames seen: " << seen.size() << "; " << app.process->Stderr();
    EXPECT_TRUE(SunkenEdge(last));
}

INSTANTIATE_TEST_SUITE_P(Depths, ColourDepth,
                         testing::Values(DepthCase{30, {8, 8, 8}}, DepthCase{24, {8, 8, 8}},
                                         DepthCase{16, {5, 6, 5}}, DepthCase{15, {5, 5, 5}}),
                         [](const testing::TestParamInfo<DepthCase>& c) {
                             return "Bits" + std::to_string(c.param.depth);
                         });

// The colour of pixel (x, y) of `window` as the screen's colour map has it,
// whatever the kind of visual.
std::uint32_t ShownColour(const std::string& display, const std::string& window, int x, int y)
{
    const Connection connection = OpenDisplay(display);
    ::Display* d = connection.get();
    const auto w = static_cast<Window>(std::stoul(window));
    XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("cannot read window " + window);
    XColor colour{};
    colour.pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &colour);
    return static_cast<std::uint32_t>((colour.red >> 8) << 16 | (colour.green >> 8) << 8 |
                                      (colour.blue >> 8));
}

TEST(ColourDepth, EightBitsEndItWithAMessageInABoxOfTrueColoursAndStatusOne)
{
    XSession session({.window_manager = WindowManager::kNone, .screens = {{.depth = 8}}});
    Started app = Start(session);
    // The error box is its window.
    ASSERT_TRUE(app.FindWindow(session)) << "no error box; " << app.process->Stderr();
    EXPECT_EQ(ShownColour(session.Display(), app.window->Id(), 3, 3), 0xD4D0C8u)
        << "the box's face is not the grey it was drawn in";
    app.window->Key("Return");
    const std::optional<ExitStatus> status = app.process->Wait(milliseconds(10000));
    ASSERT_TRUE(status.has_value()) << "the box did not go on Return";
    EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
    const std::string err = app.process->Stderr();
    EXPECT_NE(err.find("8-bit"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// ------------------------------------------------------------ activation

class WithoutFocus : public testing::TestWithParam<WindowManager> {};

// openbox gives new windows no focus; twm has the user place each new window
// by hand (here with a click on the desktop), and focuses what the pointer
// is over.
TEST_P(WithoutFocus, PlaysAsSoonAsTheWindowIsOnScreen)
{
    XSession session({.window_manager = GetParam()});
    Started app = Start(session);
    // Its window as soon as it exists, still unmapped: so that the test sees
    // the moment it goes on screen.
    std::string id;
    ASSERT_TRUE(PollUntil(
        [&] {
            const std::string out =
                session.Run({"xdotool", "search", "--pid", std::to_string(app.process->Pid())}).out;
            id = out.substr(0, out.find('\n'));
            return !id.empty();
        },
        milliseconds(10000), milliseconds(1)))
        << app.process->Stderr();
    const Connection connection = OpenDisplay(session.Display());
    ::Display* d = connection.get();
    const auto window = static_cast<Window>(std::stoul(id));
    XSelectInput(d, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, window, &attributes);
    if (GetParam() == WindowManager::kTwm) {
        // twm waits for a click to place the window's corner: there, all of
        // it lies on the screen.
        session.Run({"xdotool", "mousemove", "20", "20"});
        session.Run({"xdotool", "click", "1"});
    }
    if (attributes.map_state != IsViewable) {
        XEvent event;
        ASSERT_TRUE(
            PollUntil([&] { return XCheckTypedWindowEvent(d, window, MapNotify, &event) == True; },
                      milliseconds(10000), milliseconds(1)))
            << "never mapped";
    }
    app.window = std::make_unique<AppWindow>(session, id);
    // Frame 1 stays only for the loading passes, a few milliseconds, before
    // the first tick moves on: any whole frame shows that it has started.
    // It starts 100 ms after mapping when no focus comes; the deadline
    // leaves room for a grab on a loaded machine, and without the fix no
    // frame ever comes.
    EXPECT_TRUE(PollUntil([&] { return MatchFrame(app.window->Grab()) != 0; }, milliseconds(3000),
                          milliseconds(1)))
        << "no frame within 3 s of the window going on screen";
    EXPECT_TRUE(PlaysForwards(*app.window, milliseconds(8000))) << "it does not play";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WithoutFocus,
                         testing::Values(WindowManager::kOpenbox, WindowManager::kTwm),
                         [](const testing::TestParamInfo<WindowManager>& wm) {
                             return std::string(Name(wm.param));
                         });

TEST(SecondScreen, DisplayNamingScreenOneOpensTheWindowThere)
{
    XSession session({.screens = {{.width = 1024, .height = 768}, {}}});
    Started app = Start(session, 1);
    ASSERT_TRUE(app.FindWindow(session)) << app.process->Stderr();
    {
        const Connection connection = OpenDisplay(session.Display());
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(connection.get(), std::stoul(app.window->Id()), &attributes),
                  0);
        EXPECT_EQ(XScreenNumberOfScreen(attributes.screen), 1);
    }
    EXPECT_TRUE(PlaysForwards(*app.window, milliseconds(8000)));
}

// ------------------------------------------------------------ close signals

enum class Moment {
    kHandlersReady,  // as soon as the program handles the signal
    kAfter30ms,
    kAfter100ms,
    kOnScreen,
    kPlaying,
    kServerGrabbed,  // as a window manager does while the user places a window
    kErrorBox,
};

struct SignalCase {
    int signal;
    Moment moment;
};

// Whether `pid` catches `signal_number`, as /proc tells.
bool Catches(pid_t pid, int signal_number)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("SigCgt:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1;
    }
    return false;
}

class CloseSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(CloseSignal, EndsItWithStatusZeroWithinASecond)
{
    const SignalCase& c = GetParam();
    XSessionOptions options;
    if (c.moment == Moment::kErrorBox) {
        options = {.window_manager = WindowManager::kNone, .screens = {{.depth = 8}}};
    }
    XSession session(options);
    Started app = Start(session);
    ASSERT_TRUE(PollUntil([&] { return Catches(app.process->Pid(), c.signal); },
                          milliseconds(10000), milliseconds(0)))
        << "it does not handle the signal";
    Connection grabbing;
    switch (c.moment) {
    case Moment::kHandlersReady: break;
    // Moments in start-up: waiting is the point here.
    case Moment::kAfter30ms: std::this_thread::sleep_for(milliseconds(30)); break;
    case Moment::kAfter100ms: std::this_thread::sleep_for(milliseconds(100)); break;
    case Moment::kOnScreen:
    case Moment::kErrorBox: ASSERT_TRUE(app.FindWindow(session)); break;
    case Moment::kPlaying:
    case Moment::kServerGrabbed:
        ASSERT_TRUE(app.FindWindow(session));
        ASSERT_TRUE(PlaysForwards(*app.window, milliseconds(8000)));
        if (c.moment == Moment::kServerGrabbed) {
            grabbing = OpenDisplay(session.Display());
            XGrabServer(grabbing.get());
            XSync(grabbing.get(), False);
            // Playing, it calls on the server every tick (100 ms at most):
            // by now it waits on the grab.
            std::this_thread::sleep_for(milliseconds(300));
        }
        break;
    }
    const Clock::time_point sent = Clock::now();
    kill(app.process->Pid(), c.signal);
    const std::optional<ExitStatus> status = app.process->Wait(milliseconds(1000));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
    grabbing.reset();
    ASSERT_TRUE(status.has_value()) << "still running a second after the signal";
    EXPECT_TRUE(status->exited && status->code == 0)
        << status->Describe() << " after " << took.count() << " ms";
}

std::string SignalCaseName(const testing::TestParamInfo<SignalCase>& info)
{
    static const char* const kMoments[] = {"HandlersReady", "After30ms", "After100ms",
                                           "OnScreen",      "Playing",   "ServerGrabbed",
                                           "ErrorBox"};
    const char* signal = info.param.signal == SIGTERM  ? "Term"
                         : info.param.signal == SIGINT ? "Int"
                                                       : "Hup";
    return std::string(signal) + kMoments[static_cast<int>(info.param.moment)];
}

INSTANTIATE_TEST_SUITE_P(Moments, CloseSignal,
                         testing::Values(SignalCase{SIGTERM, Moment::kHandlersReady},
                                         SignalCase{SIGTERM, Moment::kAfter30ms},
                                         SignalCase{SIGTERM, Moment::kAfter100ms},
                                         SignalCase{SIGTERM, Moment::kOnScreen},
                                         SignalCase{SIGTERM, Moment::kPlaying},
                                         SignalCase{SIGTERM, Moment::kServerGrabbed},
                                         SignalCase{SIGTERM, Moment::kErrorBox},
                                         SignalCase{SIGINT, Moment::kHandlersReady},
                                         SignalCase{SIGINT, Moment::kPlaying},
                                         SignalCase{SIGHUP, Moment::kHandlersReady},
                                         SignalCase{SIGHUP, Moment::kPlaying}),
                         SignalCaseName);

// ------------------------------------------------------------ window manager

// The size of `window` once the window manager has changed it (true), or
// nothing within `timeout` (false).
bool WaitForResize(::Display* d, Window window, milliseconds timeout, int& width, int& height)
{
    return PollUntil(
        [&] {
            XEvent event;
            while (XCheckTypedWindowEvent(d, window, ConfigureNotify, &event) == True) {
                width = event.xconfigure.width;
                height = event.xconfigure.height;
                if (width != kClientWidth || height != kClientHeight) return true;
            }
            return false;
        },
        timeout, milliseconds(2));
}

TEST(WindowManager, FullscreenIsUndoneAndNoBackgroundShows)
{
    XSession session({.screens = {{.width = 1024, .height = 768}}});
    Flatfour app(session);
    AppWindow& w = app.Window();
    const Connection connection = OpenDisplay(session.Display());
    ::Display* d = connection.get();
    const auto window = static_cast<Window>(std::stoul(w.Id()));
    XSelectInput(d, window, StructureNotifyMask);
    XSync(d, False);
    w.Key("alt+F11");  // icewm's fullscreen
    int width = 0;
    int height = 0;
    ASSERT_TRUE(WaitForResize(d, window, milliseconds(10000), width, height))
        << "icewm made it no bigger";
    EXPECT_TRUE(PollUntil(
        [&] {
            const Image client = w.Grab();
            return client.width == kClientWidth && client.height == kClientHeight &&
                   MatchFrame(client) != 0 && SunkenEdge(client) &&
                   w.Property("_NET_WM_STATE").find("FULLSCREEN") == std::string::npos;
        },
        milliseconds(8000)))
        << "still " << w.Info();
}

TEST(WindowManager, TheIconAlsoComesInTwoColours)
{
    XSession session;
    Flatfour app(session);
    const Connection connection = OpenDisplay(session.Display());
    ::Display* d = connection.get();
    XWMHints* hints = XGetWMHints(d, std::stoul(app.Window().Id()));
    ASSERT_NE(hints, nullptr);
    const long flags = hints->flags;
    const Pixmap icon = hints->icon_pixmap;
    const Pixmap mask = hints->icon_mask;
    XFree(hints);
    ASSERT_TRUE((flags & IconPixmapHint) && (flags & IconMaskHint));
    // Two colours of 32 x 32, an outline on a clear ground.
    for (Pixmap bitmap : {icon, mask}) {
        Window root = None;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        ASSERT_NE(XGetGeometry(d, bitmap, &root, &x, &y, &width, &height, &border, &depth), 0);
        EXPECT_EQ(width, 32u);
        EXPECT_EQ(height, 32u);
        EXPECT_EQ(depth, 1u);
    }
    XImage* image = XGetImage(d, icon, 0, 0, 32, 32, 1, XYPixmap);
    XImage* opaque = XGetImage(d, mask, 0, 0, 32, 32, 1, XYPixmap);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(XGetPixel(opaque, 0, 0), 0u);  // clear corners
    EXPECT_EQ(XGetPixel(opaque, 31, 31), 0u);
    EXPECT_EQ(XGetPixel(opaque, 16, 16), 1u);
    EXPECT_EQ(XGetPixel(image, 16, 16), 0u);  // a light client area ...
    EXPECT_EQ(XGetPixel(image, 16, 6), 1u);   // ... under a dark title bar
    XDestroyImage(image);
    XDestroyImage(opaque);
}

// ------------------------------------------------------------ pointer

// Hand-turn mode steps the engine with each movement over the picture; the
// pointer leaving the window without a button is none.
TEST(Pointer, LeavingAcrossTheBorderInHandTurnModeStepsNothing)
{
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();
    int frame = StopAndTurnByHand(app, 500, 300);
    ASSERT_NE(frame, 0);
    struct Exit {
        const char* edge;
        int x;
        int y;
    };
    for (const Exit& e :
         {Exit{"left", -40, 300}, Exit{"top", 500, -40}, Exit{"right", 1060, 300}}) {
        SCOPED_TRACE(std::string("out across the ") + e.edge + " edge");
        // Back over the picture near that edge: a step one way or the other.
        w.MoveTo(std::clamp(e.x, 8, kClientWidth - 8), std::max(e.y, 8));
        frame = app.WaitForStill();
        ASSERT_NE(frame, 0);
        // ("--": xdotool would read a negative x as an option.)
        session.Run({"xdotool", "mousemove", "--sync", "--window", w.Id(), "--",
                     std::to_string(e.x), std::to_string(e.y)});
        EXPECT_EQ(app.WaitForStill(), frame) << "leaving moved the engine";
    }
}

// ------------------------------------------------------------ Wayland

TEST(Wayland, NoDisplayGivesOneLineOfItsOwnWithoutTryingWayland)
{
    // A Wayland session's variables, but no compositor and no X display.
    std::vector<std::string> env =
        EnvironmentWithout({"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="});
    env.push_back("WAYLAND_DISPLAY=wayland-0");
    char dir[] = "/tmp/flatfour-wayland-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string err;
    std::optional<ExitStatus> status;
    {
        Process p({FLATFOUR_EXE}, env, std::string(dir) + "/flatfour");
        status = p.Wait(milliseconds(10000));
        err = p.Stderr();
    }
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 1) << status->Describe();
    EXPECT_TRUE(err.starts_with("flatfour: ")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace flatfour::e2e
