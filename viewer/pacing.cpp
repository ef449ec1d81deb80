#include "pacing.h"

#include <cmath>
#include <limits>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace flatfour {

namespace {

// A sleep ends up to its timer slack late, 50 us by default; once the slack
// is lowered the kernel wakes the thread within a few microseconds on a quiet
// machine and a few tens on a busy one, and this much spin absorbs that.
constexpr std::chrono::microseconds kSpinTail{50};

// The timer slack belongs to each thread, and only the threads that wait
// here need it sharp.
void SharpenTimerSlack()
{
#ifdef __linux__
    thread_local const bool sharpened = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)sharpened;
#endif
}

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

void SleepUntil(PaceClock::time_point deadline)
{
    SharpenTimerSlack();
    std::this_thread::sleep_until(deadline);
}

void WaitUntil(PaceClock::time_point deadline)
{
    if (deadline - PaceClock::now() > kSpinTail) SleepUntil(deadline - kSpinTail);
    while (PaceClock::now() < deadline) {}
}

void WaitIterations(std::int64_t iterations)
{
    if (iterations <= 0) return;
    constexpr std::int64_t kMaxIterations =
        std::numeric_limits<std::int64_t>::max() / kIterationTime.count() / 2;
    const std::chrono::nanoseconds wait =
        kIterationTime * (iterations < kMaxIterations ? iterations : kMaxIterations);
    WaitUntil(PaceClock::now() + wait);
}

}  // namespace flatfour
