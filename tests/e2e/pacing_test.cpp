// The pace of play seen from outside: with the pointer at the fastest place
// the frames go on screen at the display's refresh rate, no faster, and
// waiting for the next one costs the program little processor time, also
// while its window is hidden; shown again, it shows the frame it is at.
#include "steps.h"  // first: Xlib's macros would break GoogleTest's headers

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <thread>

namespace flatfour::e2e {
namespace {

using namespace std::chrono_literals;

// Counts the drawing the X server sees on one window: every request that
// draws on it reports its damage, so each picture put up counts once.
class DrawingCounter {
public:
    DrawingCounter(const std::string& display, const std::string& window)
        : connection_(OpenDisplay(display)), display_(connection_.get())
    {
        int error_base = 0;
        if (!XDamageQueryExtension(display_, &event_base_, &error_base))
            throw std::runtime_error("the X server has no DAMAGE extension");
        // Goes with the connection.
        XDamageCreate(display_, std::stoul(window, nullptr, 0), XDamageReportRawRectangles);
        XSync(display_, False);
    }

    // Drawing requests since the last call.
    int Take()
    {
        XSync(display_, False);
        int count = 0;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // A request that damages several rectangles reports each; the
            // last of them says no more follow.
            if (event.type == event_base_ + XDamageNotify &&
                !reinterpret_cast<const XDamageNotifyEvent&>(event).more)
                ++count;
        }
        return count;
    }

    // The refresh rate of the screen's current mode; 60 Hz where it reports
    // none, as a virtual display does.
    int RefreshRate()
    {
        XRRScreenConfiguration* config = XRRGetScreenInfo(display_, DefaultRootWindow(display_));
        const short rate = config != nullptr ? XRRConfigCurrentRate(config) : 0;
        if (config != nullptr) XRRFreeScreenConfigInfo(config);
        return rate > 0 ? rate : 60;
    }

private:
    Connection connection_;
    ::Display* display_;
    int event_base_ = 0;
};

// The program's share of one core over `span`.
double ProcessorShare(pid_t pid, milliseconds span)
{
    const double used = ProcessorNanoseconds(pid);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(span);
    return (ProcessorNanoseconds(pid) - used) /
           static_cast<double>(std::chrono::nanoseconds(Clock::now() - start).count());
}

// Today's engines used 50-100 % of a core in these states; the aim is a few
// per cent. A quarter leaves room for a loaded machine and the sanitizers.
constexpr double kProcessorBound = 0.25;

TEST(Pacing, AtTheFastestPaceFramesKeepTheRefreshRateAndWaitingCostsLittle)
{
    XSession session;
    Flatfour app(session);
    ASSERT_TRUE(app.WaitForRunning(+1));
    DrawingCounter drawing(session.Display(), app.Window().Id());
    const int hertz = drawing.RefreshRate();

    // The top-left corner: the shortest pause there is.
    app.Window().MoveTo(2, 2);
    // At the start pace a fifth of a second brings two frames; at the
    // fastest, a dozen.
    ASSERT_TRUE(PollUntil(
        [&] {
            drawing.Take();
            std::this_thread::sleep_for(200ms);
            return drawing.Take() > 5;
        },
        5000ms))
        << "the pointer did not speed the engine up";

    constexpr auto kSpan = 3000ms;
    drawing.Take();
    const double share = ProcessorShare(app.Proc().Pid(), kSpan);
    const double per_second = drawing.Take() * 1000.0 / kSpan.count();
    EXPECT_LE(per_second, hertz * 1.05 + 1) << "frames drawn faster than the screen shows them";
    EXPECT_GE(per_second, hertz * 0.4) << "frames drawn far slower than the screen shows them";
    EXPECT_LT(share, kProcessorBound) << "share of one core";
    // The frames still go forwards, one at a time.
    EXPECT_TRUE(app.WaitForRunning(+1));
}

TEST(Pacing, AHiddenWindowCostsLittleAndShowsTheFrameItIsAtWhenBack)
{
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();
    ASSERT_TRUE(app.WaitForRunning(+1));
    w.MoveTo(2, 2);

    ASSERT_TRUE(session.Run({"xdotool", "windowunmap", "--sync", w.Id()}).Ok());
    EXPECT_LT(ProcessorShare(app.Proc().Pid(), 2000ms), kProcessorBound) << "share of one core";
    ASSERT_TRUE(session.Run({"xdotool", "windowmap", "--sync", w.Id()}).Ok());
    EXPECT_TRUE(app.WaitForRunning(+1)) << "it does not play on once shown again";

    // Stopped while hidden: the frame it stands on comes back.
    w.Key("slash");
    const int frame = app.WaitForStill();
    ASSERT_NE(frame, 0);
    ASSERT_TRUE(session.Run({"xdotool", "windowunmap", "--sync", w.Id()}).Ok());
    ASSERT_TRUE(session.Run({"xdotool", "windowmap", "--sync", w.Id()}).Ok());
    EXPECT_EQ(app.WaitForStill(), frame);
}

}  // namespace
}  // namespace flatfour::e2e
