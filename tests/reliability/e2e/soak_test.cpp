// Minutes of random input, as a restless user would give it: through it all
// the program keeps running, every screenshot shows exactly one whole frame
// of the 24, and its memory stays flat.
#include <cstdlib>

#include <gtest/gtest.h>

#include "flatfour_app.h"
#include "random_input.h"

namespace flatfour::reliability {
namespace {

using e2e::Clock;
using e2e::Flatfour;
using e2e::XSession;
using std::chrono::milliseconds;
using std::chrono::seconds;

seconds SoakLength()
{
    // FLATFOUR_SOAK_SECONDS lengthens (or shortens) a run by hand.
    const char* text = std::getenv("FLATFOUR_SOAK_SECONDS");
    // Without the variable a run lasts 150 seconds; text that atoi cannot read gives 0, and then
    // the loop below makes no round.
    return seconds(text != nullptr ? std::atoi(text) : 150);
}

TEST(Soak, RandomInputForMinutesShowsOnlyWholeFramesWithFlatMemory)
{
    XSession session;
    Flatfour app(session);
    ASSERT_TRUE(app.WaitForRunning(+1)) << "does not start playing";
    const int pid = app.Proc().Pid();
    RandomInputScript script(424242, app.Window().Id());

    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + SoakLength();
    // Memory is read only after 20 seconds, so growth during start-up is not counted; the first
    // reading after that becomes the baseline.
    const Clock::time_point warm = start + seconds(20);
    long settled_rss = -1;
    long highest_rss = 0;
    int screenshots = 0;
    // Indexed by frame number, 1 to 24; slot 0 is not counted at the end, and a frame of 0 fails
    // the assertion before it is counted.
    std::vector<int> seen(25, 0);
    while (Clock::now() < end) {
        std::vector<std::string> argv{"xdotool"};
        const std::vector<std::string> events =
            script.Next({.moves = 30, .clicks = 1, .keys = 6, .pauses = 5});
        argv.insert(argv.end(), events.begin(), events.end());
        const e2e::CommandResult input = session.Run(argv);
        ASSERT_TRUE(input.Ok()) << input.err;
        // Checked after every batch, so a crash is reported with its stderr next to the batch just
        // sent.
        ASSERT_TRUE(app.Proc().Running()) << app.Proc().Stderr();

        const e2e::Image grab = app.Window().Grab();
        const int frame = e2e::MatchFrame(grab);
        ++screenshots;
        // Saved before the assertion ends the test, so the picture can be looked at in the session
        // directory.
        if (frame == 0) grab.WritePpm(session.Directory() + "/no-frame.ppm");
        ASSERT_NE(frame, 0) << "screenshot " << screenshots << " shows no whole frame";
        ++seen[static_cast<std::size_t>(frame)];

        if (Clock::now() >= warm) {
            const long rss = e2e::ResidentKiB(pid);
            if (settled_rss < 0) settled_rss = rss;
            highest_rss = std::max(highest_rss, rss);
        }
    }
    RecordProperty("screenshots", screenshots);
    RecordProperty("rss_kib_settled", static_cast<int>(settled_rss));
    RecordProperty("rss_kib_highest", static_cast<int>(highest_rss));
    // Growth from the first settled reading to the highest one must stay under 1 MiB.
    EXPECT_LT(highest_rss - settled_rss, 1024)
        << settled_rss << " KiB settled, up to " << highest_rss;
    // The engine turned: many different frames went by.
    EXPECT_GE(std::count_if(seen.begin() + 1, seen.end(), [](int n) { return n > 0; }), 12);

    // Escape ends the program, which must then exit by itself with status 0.
    app.Window().Key("Escape");
    const auto status = app.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

}  // namespace
}  // namespace flatfour::reliability
