// Every way the program ends, and the status it ends with.
#include <csignal>

#include <gtest/gtest.h>

#include "flatfour_app.h"

namespace flatfour::e2e {
namespace {

// Each Way's value indexes kNames in WayName, so this order and that list must stay in step.
enum class Way { Escape, DoubleClick, WindowManagerClose, DeleteWindow, Terminate, Interrupt };

class Ending : public testing::TestWithParam<Way> {};

TEST_P(Ending, EndsAtOnceWithStatusZero)
{
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();
    // Each parameter sends exactly one ending, after the constructor has already seen a frame on
    // screen.
    switch (GetParam()) {
    case Way::Escape: w.Key("Escape"); break;
    case Way::DoubleClick:
        w.MoveTo(400, 300);
        w.DoubleClick();
        break;
    case Way::WindowManagerClose: session.RequestClose(w.Id()); break;
    case Way::DeleteWindow: session.SendDeleteWindow(w.Id()); break;
    case Way::Terminate: app.Proc().Signal(SIGTERM); break;
    case Way::Interrupt: app.Proc().Signal(SIGINT); break;
    }
    // WaitExit waits up to 5000 ms by default; an empty result means the process was still alive
    // then.
    const std::optional<ExitStatus> status = app.WaitExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    // Stderr is appended so that a crash or sanitizer report shows up in the failure message.
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "\n"
                                                     << app.Proc().Stderr();
}

std::string WayName(const testing::TestParamInfo<Way>& way)
{
    static const char* const kNames[] = {"Escape",       "DoubleClick", "WindowManagerClose",
                                         "DeleteWindow", "Terminate",   "Interrupt"};
    // Interrupt has value 5, so it picks the sixth name; a Way without a name here would index
    // past the array.
    return kNames[static_cast<int>(way.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, Ending,
                         testing::Values(Way::Escape, Way::DoubleClick, Way::WindowManagerClose,
                                         Way::DeleteWindow, Way::Terminate, Way::Interrupt),
                         WayName);

TEST(Failure, ALostDisplayEndsItWithAMessageAndNonZeroStatus)
{
    XSession session;
    Flatfour app(session);
    // The X server disappears under a program that is running and showing frames.
    session.KillServer();
    const std::optional<ExitStatus> status = app.WaitExit();
    ASSERT_TRUE(status.has_value()) << "hangs without its display";
    EXPECT_TRUE(status->exited && status->code != 0) << status->Describe();
    EXPECT_NE(app.Proc().Stderr().find("display"), std::string::npos) << app.Proc().Stderr();
}

TEST(Failure, NoDisplayEndsItWithAMessageAndNonZeroStatus)
{
    struct TempDir {
        // mkdtemp fills in the six X's in place; the 40-byte buffer holds the 30-character
        // template and its terminator.
        char path[40] = "/tmp/flatfour-nodisplay-XXXXXX";
        TempDir() { mkdtemp(path); }
        ~TempDir() { std::system(("rm -rf '" + std::string(path) + "'").c_str()); }
    } dir;
    // Started directly rather than through an XSession, and with both display variables removed,
    // so no display is there to connect to.
    Process p({FLATFOUR_EXE}, EnvironmentWithout({"DISPLAY=", "WAYLAND_DISPLAY="}),
              std::string(dir.path) + "/flatfour");
    // Ten seconds bound a hang, giving the same message check as a lost display.
    const std::optional<ExitStatus> status = p.Wait(milliseconds(10000));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code != 0) << status->Describe();
    EXPECT_NE(p.Stderr().find("display"), std::string::npos) << p.Stderr();
}

}  // namespace
}  // namespace flatfour::e2e
