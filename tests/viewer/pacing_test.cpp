// The real pause behind Delay's count: every iteration stands for a fixed
// time, so a wait never ends early, whether it is spun or slept.
#include <gtest/gtest.h>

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

TEST(Pacing, NoIterationsMeansNoWait)
{
    for (const std::int64_t iterations : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN}) {
        SCOPED_TRACE(iterations);
        EXPECT_LT(TimeWait(iterations), std::chrono::milliseconds(100));
    }
}

}  // namespace
}  // namespace flatfour
