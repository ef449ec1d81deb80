// The cost of one tick at k = 0 on the real windowing layer, under the X
// server named by DISPLAY: show the next frame, count one iteration, run the
// event pass. A new frame waits for the display's refresh rhythm, so the
// running tick should last one refresh interval. (An engine that stands
// still shows the same frame again and waits for input in its event pass, so
// its tick lasts until input comes; bench_window measures what that costs.)
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench_stats.h"
#include "form1.h"
#include "sdl_platform.h"

using namespace flatfour;
using namespace flatfour::bench;

namespace {

constexpr int kFallbackHertz = 60;

// The refresh rate the display mode reports; 0 where it reports none.
int ReportedRefreshRate()
{
    SDL_DisplayMode mode{};
    return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
}

double ThreadProcessorMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct Ticks {
    Summary wall;      // us per tick
    double processor;  // us per tick, over all batches
};

// Stands in for Form1 towards the platform: passes the handlers on, and
// measures instead of playing once the window is active.
class TickBench final : public FormEvents {
public:
    explicit TickBench(SdlPlatform& platform) : platform_(platform), form_(platform) {}

    [[noreturn]] void Form_Activate() override
    {
        form_.StartUp();
        form_.k = 0;
        const Ticks running = TimeTicks(11, 60);
        const double per_second = 1e6 / running.wall.median;
        const int reported = ReportedRefreshRate();
        const int hertz = reported > 0 ? reported : kFallbackHertz;
        PrintRow("tick at k = 0, running (new frame each tick)", running.wall, "us",
                 Format("%.1f ticks/s against %.0f Hz", per_second, hertz) +
                     (reported > 0 ? "" : " (the display reports none)") +
                     "; within 5 %: " + Verdict(std::abs(per_second - hertz) <= hertz * 0.05) +
                     Format("; processor %.0f us a tick", running.processor));
        platform_.EndProgram();
    }
    void Picture1_Click() override { form_.Picture1_Click(); }
    void Picture1_DblClick() override { form_.Picture1_DblClick(); }
    void Picture1_KeyPress(std::int16_t& KeyAscii) override { form_.Picture1_KeyPress(KeyAscii); }
    void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float& X, float& Y) override
    {
        form_.Picture1_MouseMove(Button, Shift, X, Y);
    }

private:
    Ticks TimeTicks(int batches, int ticks_per_batch)
    {
        for (int i = 0; i < ticks_per_batch; ++i) form_.Tick();  // warm up
        std::vector<double> per_tick;
        const double processor_start = ThreadProcessorMicroseconds();
        for (int b = 0; b < batches; ++b) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < ticks_per_batch; ++i) form_.Tick();
            per_tick.push_back(MicrosecondsSince(start) / ticks_per_batch);
        }
        return {Summarise(per_tick),
                (ThreadProcessorMicroseconds() - processor_start) / (batches * ticks_per_batch)};
    }

    SdlPlatform& platform_;
    Form1 form_;
};

}  // namespace

int main()
{
    SdlPlatform platform;
    TickBench bench(platform);
    platform.Run(bench);
}
