// Pacing of the play loop: how many iterations Delay's count makes for a
// given `k`, and the real wait those iterations stand for.
#pragma once

#include <chrono>
#include <cstdint>

namespace flatfour {

using PaceClock = std::chrono::steady_clock;

// Every iteration of the count lasts this long, on any machine, so the start
// pace of 1000001 iterations is a tenth of a second.
inline constexpr std::chrono::nanoseconds kIterationTime{100};

// The count runs 0, 1, 2, ... while it does not exceed `k`: (whole part of
// k) + 1 iterations for k >= 0, none for k < 0. Counts too large for 64 bits
// are capped there.
std::int64_t CountIterations(double k);

// Sleeps until `deadline`, waking a little after it: a few microseconds on
// a quiet machine, some tens on a busy one.
void SleepUntil(PaceClock::time_point deadline);

// Returns at `deadline`, not before: sleeps until shortly before it and spins
// on the monotonic clock for at most the last few tens of microseconds, so
// that a wait costs next to no processor time and still ends on time.
void WaitUntil(PaceClock::time_point deadline);

// Waits `iterations` x kIterationTime, in proportion at every size, so that
// neither the optimiser nor the scheduler shortens it.
void WaitIterations(std::int64_t iterations);

}  // namespace flatfour
