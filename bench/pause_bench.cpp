// Pause accuracy: how long WaitIterations really waits against its nominal
// length (iterations x 100 ns), for the counts the program actually uses: the
// shortest (k = 0), the longest one the pointer sets over the visible picture,
// the hand-turn pace and the start pace; and how much of that wait the
// processor spends on it.
#include <time.h>

#include <cmath>
#include <cstdint>

#include "bench_stats.h"
#include "pacing.h"

using namespace flatfour;
using namespace flatfour::bench;

namespace {

double ThreadProcessorMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

}  // namespace

int main()
{
    struct Case {
        std::int64_t iterations;
        int repetitions;
    };
    constexpr Case kCases[] = {{1, 2001}, {4258, 501}, {20001, 201}, {1000001, 21}};

    for (const Case& c : kCases) {
        WaitIterations(c.iterations);  // warm up: page in, wake the core
        std::vector<double> measured;
        const double processor_start = ThreadProcessorMicroseconds();
        for (int r = 0; r < c.repetitions; ++r) {
            const Clock::time_point start = Clock::now();
            WaitIterations(c.iterations);
            measured.push_back(MicrosecondsSince(start));
        }
        const double nominal = static_cast<double>(c.iterations) *
                               std::chrono::duration<double, std::micro>(kIterationTime).count();
        const double processor = ThreadProcessorMicroseconds() - processor_start;
        double wall = 0;
        for (double m : measured) wall += m;
        const Summary s = Summarise(measured);
        const double error = s.median - nominal;
        // Long pauses are judged relative to their length, short ones by an
        // absolute margin, since no clock read is free.
        const bool met =
            c.iterations >= 20001 ? std::fabs(error) <= nominal / 100 : std::fabs(error) <= 50;
        const std::string target = c.iterations >= 20001 ? "within 1 %" : "within 50 us";
        PrintRow("pause, " + std::to_string(c.iterations) + " iterations", s, "us",
                 Format("nominal %.1f us, median off by %+.2f us (%+.3f %%); ", nominal, error,
                        100 * error / nominal) +
                     target + ": " + Verdict(met) +
                     Format("; slowest %+.1f us; processor %.1f %% of the wait", s.max - nominal,
                            100 * processor / wall));
    }
}
