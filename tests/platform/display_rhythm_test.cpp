// New pictures keep the display's rhythm: never two within one refresh
// interval, whatever the refresh rate, and a virtual display that reports
// none counts as 60 Hz.
#include "display_rhythm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace flatfour {
namespace {

using std::chrono::nanoseconds;

TEST(DisplayRhythm, IntervalIsOneRefreshOfTheReportedRate)
{
    struct Case {
        int hertz;
        nanoseconds interval;
    };
    const Case cases[] = {
        {60, nanoseconds(16'666'666)}, {144, nanoseconds(6'944'444)},
        {75, nanoseconds(13'333'333)}, {0, nanoseconds(16'666'666)},  // reports none
        {-1, nanoseconds(16'666'666)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hertz << " Hz");
        DisplayRhythm rhythm;
        rhythm.SetRefreshRate(c.hertz);
        EXPECT_EQ(rhythm.Interval(), c.interval);
    }
}

TEST(DisplayRhythm, NewPicturesComeNoSoonerThanOneRefreshApart)
{
    DisplayRhythm rhythm;
    rhythm.SetRefreshRate(100);
    // A picture goes up between the moments just before and just after its
    // call, so one call's end lies a whole interval past the last's start.
    std::vector<PaceClock::time_point> before, after;
    for (int i = 0; i < 8; ++i) {
        before.push_back(PaceClock::now());
        rhythm.WaitForNextPicture();
        after.push_back(PaceClock::now());
    }
    for (std::size_t i = 1; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(after[i] - before[i - 1], rhythm.Interval());
    }
    // Sleeping, not something slower: loose enough for a loaded machine.
    EXPECT_LT(after.back() - after.front(), 7 * rhythm.Interval() * 5);
}

TEST(DisplayRhythm, TheFirstPictureAndOneAfterALongGapGoUpAtOnce)
{
    DisplayRhythm rhythm;
    rhythm.SetRefreshRate(10);  // 100 ms: far longer than any delay a test run adds
    PaceClock::time_point start = PaceClock::now();
    rhythm.WaitForNextPicture();
    EXPECT_LT(PaceClock::now() - start, rhythm.Interval() / 2);

    std::this_thread::sleep_for(rhythm.Interval() + rhythm.Interval() / 2);
    start = PaceClock::now();
    rhythm.WaitForNextPicture();
    EXPECT_LT(PaceClock::now() - start, rhythm.Interval() / 2);

    // The late picture does not let the next one catch up.
    rhythm.WaitForNextPicture();
    EXPECT_GE(PaceClock::now() - start, rhythm.Interval());
}

TEST(DisplayRhythm, AShortPauseComesOnTopOfTheIntervalALongOneDoesNot)
{
    DisplayRhythm rhythm;
    rhythm.SetRefreshRate(10);  // 100 ms: far longer than any delay a test run adds
    const nanoseconds pause = std::chrono::milliseconds(30);
    rhythm.WaitForNextPicture();
    PaceClock::time_point last = PaceClock::now();
    rhythm.Paused(pause);
    rhythm.WaitForNextPicture();
    EXPECT_GE(PaceClock::now() - last, rhythm.Interval() + pause) << "a pointer pace's count";

    // The start pace: the count itself outlasts the interval.
    std::this_thread::sleep_for(rhythm.Interval() + pause);
    rhythm.Paused(rhythm.Interval() + pause);
    const PaceClock::time_point start = PaceClock::now();
    rhythm.WaitForNextPicture();
    EXPECT_LT(PaceClock::now() - start, rhythm.Interval() / 2) << "nothing more to wait";
}

}  // namespace
}  // namespace flatfour
