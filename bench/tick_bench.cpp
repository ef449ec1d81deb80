// The cost of one tick at k = 0 on the real windowing layer, under the X
// server named by DISPLAY: show the next frame, count one iteration, run the
// event pass, with the frame put on screen (the window surface is presented
// at once; it waits for no vertical retrace). Also the tick of an engine
// that stands still, which shows the same frame again and so paints nothing.
#include <cstdio>
#include <cstdlib>

#include "bench_stats.h"
#include "form1.h"
#include "sdl_platform.h"

using namespace flatfour;
using namespace flatfour::bench;

namespace {

constexpr int kBatches = 21;
constexpr int kTicksPerBatch = 200;

// Stands in for Form1 towards the platform: passes the handlers on, and
// measures instead of playing once the window is active.
class TickBench final : public FormEvents {
public:
    explicit TickBench(SdlPlatform& platform) : platform_(platform), form_(platform) {}

    [[noreturn]] void Form_Activate() override
    {
        form_.StartUp();
        form_.k = 0;
        const Summary running = TimeTicks();
        form_.n = -2;  // step back and stand
        form_.Tick();
        const Summary standing = TimeTicks();
        PrintRow("tick at k = 0, running (new frame each tick)", running, "us",
                 Format("%.0f ticks/s", 1e6 / running.median));
        PrintRow("tick at k = 0, standing still", standing, "us",
                 Format("%.0f ticks/s", 1e6 / standing.median));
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
    Summary TimeTicks()
    {
        for (int i = 0; i < kTicksPerBatch; ++i) form_.Tick();  // warm up
        std::vector<double> per_tick;
        for (int b = 0; b < kBatches; ++b) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kTicksPerBatch; ++i) form_.Tick();
            per_tick.push_back(MicrosecondsSince(start) / kTicksPerBatch);
        }
        return Summarise(per_tick);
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
