// Faults that strike while the program is busy or still loading: a lost X
// server, SIGTERM and the window manager's close each end it within a
// second, with the status and the word each calls for.
#include <csignal>

#include <gtest/gtest.h>

#include "flatfour_app.h"
#include "random_input.h"

namespace flatfour::reliability {
namespace {

using e2e::Clock;
using e2e::ExitStatus;
using e2e::Flatfour;
using e2e::XSession;
using std::chrono::milliseconds;

enum class Fault { KillServer, Terminate, DeleteWindow };

class FaultWhileBusy : public testing::TestWithParam<Fault> {};

// The engine turning at its fastest (pointer on the picture's top-left
// corner: no pause at all) with input still pouring in when the fault comes.
TEST_P(FaultWhileBusy, EndsItWithinASecond)
{
    XSession session;
    Flatfour app(session);
    ASSERT_TRUE(app.WaitForRunning(+1));
    app.Window().MoveTo(2, 2);
    RandomInputScript script(7, app.Window().Id());
    std::vector<std::string> argv{"xdotool"};
    const std::vector<std::string> events = script.Next({.moves = 3000, .keys = 500});
    argv.insert(argv.end(), events.begin(), events.end());
    const std::string resting = session.Run({"xdotool", "getmouselocation"}).out;
    const auto flood = session.Launch(argv, "flood");
    // The fault comes once the flood has begun to move the pointer.
    ASSERT_TRUE(e2e::PollUntil(
        [&] {
            return session.Run({"xdotool", "getmouselocation"}).out != resting;
        },
        milliseconds(5000), milliseconds(2)));

    const Clock::time_point start = Clock::now();
    switch (GetParam()) {
    case Fault::KillServer: session.KillServer(); break;
    case Fault::Terminate: app.Proc().Signal(SIGTERM); break;
    case Fault::DeleteWindow: session.SendDeleteWindow(app.Window().Id()); break;
    }
    const std::optional<ExitStatus> status = app.Proc().Wait(milliseconds(1000));
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    ASSERT_TRUE(status.has_value()) << "still running a second after the fault";
    RecordProperty("exit_ms", static_cast<int>(took.count()));
    if (GetParam() == Fault::KillServer) {
        EXPECT_TRUE(status->exited && status->code != 0) << status->Describe();
        EXPECT_FALSE(app.Proc().Stderr().empty()) << "ended without a word";
    } else {
        EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "\n"
                                                         << app.Proc().Stderr();
    }
}

std::string FaultName(const testing::TestParamInfo<Fault>& fault)
{
    static const char* const kNames[] = {"XServerKilled", "Sigterm", "WindowManagerClose"};
    return kNames[static_cast<int>(fault.param)];
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultWhileBusy,
                         testing::Values(Fault::KillServer, Fault::Terminate, Fault::DeleteWindow),
                         FaultName);

// The server may also go while the frames are still loading, before play.
TEST(FaultWhileLoading, XServerKilledEndsItWithinASecond)
{
    XSession session;
    const auto process = session.Launch({FLATFOUR_EXE}, "flatfour");
    ASSERT_FALSE(session.FindWindow(process->Pid()).empty()) << process->Stderr();
    session.KillServer();
    const std::optional<ExitStatus> status = process->Wait(milliseconds(1000));
    ASSERT_TRUE(status.has_value()) << "still running a second after losing its display";
    EXPECT_TRUE(status->exited && status->code != 0) << status->Describe();
    EXPECT_FALSE(process->Stderr().empty());
}

}  // namespace
}  // namespace flatfour::reliability
