// Floods of real input: afterwards the program still answers and its memory
// has not grown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "flatfour_app.h"
#include "random_input.h"

namespace flatfour::reliability {
namespace {

using e2e::ExitStatus;
using e2e::Flatfour;
using e2e::XSession;
using std::chrono::milliseconds;

// "/" stops the engine, whatever mode and pace the input left; then "."
// steps one frame forwards and "/" one back. Keys are served in order, so
// this also shows that everything sent before has been worked through. A
// program that fell far behind a flood may still be working through it when
// the picture first holds still; its "/" and "." then land in one event
// pass, where only the last command counts. So the check is tried again,
// three times at most: a program that no longer answers fails them all.
testing::AssertionResult Answers(Flatfour& app)
{
    app.Window().Key("slash");
    // Still for a whole second: a loaded X server can hold a picture back
    // for a few hundred milliseconds.
    const int stopped = app.WaitForStill(milliseconds(1000), milliseconds(8000));
    if (stopped == 0) return testing::AssertionFailure() << "does not stop on \"/\"";
    app.Window().Key("period");
    if (!app.WaitForFrame(e2e::FrameAfter(stopped, 1), milliseconds(3000)))
        return testing::AssertionFailure() << "no step forwards from " << stopped;
    app.Window().Key("slash");
    if (!app.WaitForFrame(stopped, milliseconds(3000)))
        return testing::AssertionFailure() << "no step back to " << stopped;
    return testing::AssertionSuccess();
}

void ExpectAnswers(Flatfour& app)
{
    testing::AssertionResult answered = testing::AssertionFailure();
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) answered = Answers(app);
    EXPECT_TRUE(answered);
}

// One flood: some 26000 events in a single burst, then the check that the
// program still answers.
void Flood(XSession& session, Flatfour& app, RandomInputScript& script)
{
    std::vector<std::string> argv{"xdotool"};
    const std::vector<std::string> events =
        script.Next({.moves = 10000, .clicks = 150, .keys = 5000});
    argv.insert(argv.end(), events.begin(), events.end());
    const e2e::CommandResult result = session.Run(argv, milliseconds(60000));
    if (!result.Ok()) {
        const std::optional<ExitStatus> status = app.Proc().Wait(milliseconds(2000));
        FAIL() << "xdotool: " << result.err
               << "\nflatfour: " << (status ? status->Describe() : "still running") << "\n"
               << app.Proc().Stderr();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectAnswers(app));
}

TEST(Flood, TensOfThousandsOfEventsLeaveItAnsweringAndItsMemoryFlat)
{
    // When the program falls far behind a flood, SDL can take two single
    // clicks far apart for a double click (it counts clicks as it reads
    // them, not as they were made), which would end the program. No
    // double click is sent here, so the radius within which two clicks
    // count as one double click shrinks to the same pixel.
    setenv("SDL_MOUSE_DOUBLE_CLICK_RADIUS", "0", 1);
    XSession session;
    Flatfour app(session);
    ASSERT_TRUE(app.WaitForRunning(+1)) << "does not start playing";
    const int pid = app.Proc().Pid();
    RandomInputScript script(20261214, app.Window().Id());

    // Five floods. The memory grows while the event queues of SDL and the
    // libraries below it deepen to what a flood leaves waiting when the
    // program falls behind it; they keep what they once took, and how deep
    // they get depends on the machine's load. Measured here: 0.6 to 7 MiB
    // per flood at first, then flat, 6 to 11 MiB in all. The bound leaves
    // room for that and still catches a leak of 130 bytes an event (five
    // floods of some 25000 events); the soak, whose queues stay shallow,
    // looks for smaller ones.
    const char* floods_text = std::getenv("FLATFOUR_FLOODS");  // to follow it further
    const int floods = std::max(5, floods_text != nullptr ? std::atoi(floods_text) : 5);
    std::vector<long> rss{e2e::ResidentKiB(pid)};
    for (int flood = 0; flood < floods; ++flood) {
        ASSERT_NO_FATAL_FAILURE(Flood(session, app, script)) << "flood " << flood + 1;
        rss.push_back(e2e::ResidentKiB(pid));
    }
    std::ostringstream out;
    out << "KiB before and after each flood:";
    for (long kib : rss) out << ' ' << kib;
    const std::string trace = out.str();
    RecordProperty("rss_kib", trace);
    EXPECT_LT(rss.back() - rss.front(), 16 * 1024) << trace;
    EXPECT_TRUE(app.Proc().Running());
}

}  // namespace
}  // namespace flatfour::reliability
