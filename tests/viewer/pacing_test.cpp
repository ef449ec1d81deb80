// The real pause behind Delay's count: every iteration stands for a fixed
// time, so a wait never ends early, ends close to its length, and sleeps
// rather than spins.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "pacing.h"

namespace flatfour {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::nanoseconds TimeWait(std::int64_t iterations)
{
    const Clock::time_point start = Clock::now();
    WaitIterations(iterations);
    return Clock::now() - start;
}

TEST(Pacing, NoWaitEndsBeforeItsIterationsAreUp)
{
    // From wholly spun (below half a millisecond) to mostly slept.
    for (const std::int64_t iterations : {1, 10, 3000, 4258, 5001, 20001, 1000001}) {
        SCOPED_TRACE(::testing::Message() << iterations << " iterations");
        EXPECT_GE(TimeWait(iterations), iterations * kIterationTime);
    }
}

TEST(Pacing, StartPaceLastsATenthOfASecondAndNotGrosslyLonger)
{
    const std::chrono::nanoseconds waited = TimeWait(1000001);
    EXPECT_GE(waited, std::chrono::nanoseconds(100'000'100));
    // Loose enough for a loaded machine; a wait gone wrong by an order of
    // magnitude still fails.
    EXPECT_LT(waited, std::chrono::seconds(1));
}

// Processor time this thread has used so far.
std::chrono::nanoseconds ThreadProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The pointer's slowest pace over the picture, and the hand-turn pace.
constexpr std::int64_t kShortPauses[] = {4258, 20001};

TEST(Pacing, PausesEndCloseToTheirLength)
{
    for (const std::int64_t iterations : kShortPauses) {
        SCOPED_TRACE(::testing::Message() << iterations << " iterations");
        const std::chrono::nanoseconds nominal = iterations * kIterationTime;
        std::chrono::nanoseconds earliest = std::chrono::seconds(1);
        for (int i = 0; i < 21; ++i) earliest = std::min(earliest, TimeWait(iterations) - nominal);
        // The aim is 1 % or 50 us, whichever is more. A busy machine only ever
        // makes a pause later, so the earliest of a series shows what the
        // waiting itself does; twice the aim still catches a sleep that
        // overshoots by its timer slack and wake-up.
        const std::chrono::nanoseconds bound =
            2 * std::max<std::chrono::nanoseconds>(nominal / 100, std::chrono::microseconds(50));
        EXPECT_LT(earliest, bound) << "earliest lateness";
    }
}

TEST(Pacing, ShortPausesSleepRatherThanSpin)
{
    for (const std::int64_t iterations : kShortPauses) {
        SCOPED_TRACE(::testing::Message() << iterations << " iterations");
        const std::chrono::nanoseconds processor_start = ThreadProcessorTime();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 100; ++i) WaitIterations(iterations);
        const std::chrono::nanoseconds wall = Clock::now() - start;
        const std::chrono::nanoseconds processor = ThreadProcessorTime() - processor_start;
        // Spun, a pause costs its whole length; slept, only its short tail and
        // the wake-up. A busy machine stretches the wall time, not the cost.
        EXPECT_LT(processor, wall / 2);
    }
}

TEST(Pacing, NoIterationsMeansNoWait)
{
    for (const std::int64_t iterations : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN}) {
        SCOPED_TRACE(iterations);
        EXPECT_LT(TimeWait(iterations), std::chrono::milliseconds(100));
    }
}

}  // namespace
}  // namespace flatfour
