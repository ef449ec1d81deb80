// Floods of real input: afterwards the program still answers and its memory
// has not grown.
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

// Tens of thousands of events, in batches of a size xdotool takes at once.
void Flood(XSession& session, Flatfour& app, RandomInputScript& script)
{
    for (int batch = 0; batch < 4; ++batch) {
        std::vector<std::string> argv{"xdotool"};
        const std::vector<std::string> events = script.Next({.moves = 5000, .clicks = 250, .keys = 2500});
        argv.insert(argv.end(), events.begin(), events.end());
        const e2e::CommandResult result = session.Run(argv, milliseconds(60000));
        ASSERT_TRUE(app.Proc().Running())
            << "ended during the flood: " << app.Proc().Wait(milliseconds(0))->Describe() << "\n"
            << app.Proc().Stderr();
        ASSERT_TRUE(result.Ok()) << result.err;
    }
}

// "/" stops the engine, whatever mode and pace the flood left; then "*"
// steps one frame forwards and "/" one back. Keys are served in order, so
// these also show that the flood has been worked through.
void ExpectAnswers(Flatfour& app)
{
    const Clock::time_point sent = Clock::now();
    app.Window().Key("slash");
    const int stopped = app.WaitForStill(milliseconds(400), milliseconds(5000));
    ASSERT_NE(stopped, 0) << "does not stop on \"/\"";
    const auto latency = std::chrono::duration_cast<milliseconds>(Clock::now() - sent) - milliseconds(400);
    testing::Test::RecordProperty("stop_latency_ms", static_cast<int>(latency.count()));
    EXPECT_LT(latency.count(), 1000) << "took " << latency.count() << " ms to stop";

    app.Window().Key("asterisk");
    EXPECT_TRUE(app.WaitForFrame(stopped % 24 + 1)) << "no step forwards from " << stopped;
    app.Window().Key("slash");
    EXPECT_TRUE(app.WaitForFrame(stopped)) << "no step back to " << stopped;
}

TEST(Flood, TensOfThousandsOfEventsLeaveItAnsweringAndItsMemoryFlat)
{
    XSession session;
    Flatfour app(session);
    ASSERT_TRUE(app.WaitForRunning(+1)) << "does not start playing";
    const int pid = app.Proc().Pid();
    RandomInputScript script(20261214, app.Window().Id());

    const long before = ResidentKiB(pid);
    ASSERT_NO_FATAL_FAILURE(Flood(session, app, script));
    ASSERT_NO_FATAL_FAILURE(ExpectAnswers(app));
    const long after_first = ResidentKiB(pid);

    // A second flood of the same size: whatever the first one left in
    // queues and pools is reused, so any growth now would be a leak.
    ASSERT_NO_FATAL_FAILURE(Flood(session, app, script));
    ASSERT_NO_FATAL_FAILURE(ExpectAnswers(app));
    const long after_second = ResidentKiB(pid);

    RecordProperty("rss_kib_before", static_cast<int>(before));
    RecordProperty("rss_kib_after_first", static_cast<int>(after_first));
    RecordProperty("rss_kib_after_second", static_cast<int>(after_second));
    EXPECT_LT(after_first - before, 8 * 1024) << before << " KiB before, " << after_first << " after";
    EXPECT_LT(after_second - after_first, 512) << after_first << " KiB, then " << after_second;
    EXPECT_TRUE(app.Proc().Running());
}

}  // namespace
}  // namespace flatfour::reliability
