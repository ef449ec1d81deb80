// The play loop: one tick takes the pending command, moves the frame
// position, shows the frame and waits. Going one frame back is always done
// by adding 23, so the remainder never sees a negative dividend.
#include <stdexcept>
#include <string>

#include "form1.h"
#include "pacing.h"

namespace flatfour {

namespace {
std::int16_t Wrap(int position)
{
    return static_cast<std::int16_t>(position % kFrameCount);
}
}  // namespace

void Form1::Tick()
{
    if (n == kStartBackwards) {
        l = Wrap(l + 23);
        mm = 0;
        m = 1;
        n = kRunning;
    }
    if (n == kStartForwards) {
        l = Wrap(l + 1);
        m = 0;
        mm = 1;
        n = kRunning;
    }
    if (n == kStepBack) {  // stops in place while running after a start command
        l = Wrap(l + 23 + m + mm);
        mm = 0;
        m = 0;
        n = kStopped;
    }
    if (n == kStepForwards) {  // likewise stops in place
        l = Wrap(l + 1 - m - mm);
        mm = 0;
        m = 0;
        n = kStopped;
    }
    if (n != kStopped && m == 0) l = Wrap(l + n);
    if (m == 1) l = Wrap(l + 23);

    if (l < 0 || l >= kFrameCount)
        throw std::out_of_range("frame position out of range: " + std::to_string(l));
    platform_.ShowPicture(frames[static_cast<std::size_t>(l)]);

    Delay();
}

void Form1::Delay()
{
    platform_.Pause(CountIterations(k));
    platform_.RunPendingEvents();
}

}  // namespace flatfour
