#include "pacing.h"

#include <cmath>
#include <limits>
#include <thread>

namespace flatfour {

namespace {
// Sleeping wakes up late by tens of microseconds; the last stretch of a wait
// is spun so that the pause ends on time.
constexpr std::chrono::microseconds kSpinTail{500};
}  // namespace

std::int64_t CountIterations(double k)
{
    if (!(k >= 0)) return 0;  // negative (or not a number): the count never starts
    const double whole = std::floor(k);
    // 2^63 is the first double past the int64 range.
    if (whole >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    const auto count = static_cast<std::int64_t>(whole);
    return count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
}

void WaitIterations(std::int64_t iterations)
{
    if (iterations <= 0) return;
    using Clock = std::chrono::steady_clock;
    constexpr std::int64_t kMaxIterations =
        std::numeric_limits<std::int64_t>::max() / kIterationTime.count() / 2;
    const std::chrono::nanoseconds wait =
        kIterationTime * (iterations < kMaxIterations ? iterations : kMaxIterations);
    const Clock::time_point deadline = Clock::now() + wait;
    if (wait > kSpinTail) std::this_thread::sleep_until(deadline - kSpinTail);
    while (Clock::now() < deadline) {}
}

}  // namespace flatfour
