#include "display_rhythm.h"

namespace flatfour {

namespace {
constexpr int kFallbackHertz = 60;
}  // namespace

void DisplayRhythm::SetRefreshRate(int hertz)
{
    interval_ = std::chrono::nanoseconds(1'000'000'000) / (hertz > 0 ? hertz : kFallbackHertz);
}

void DisplayRhythm::WaitForNextPicture()
{
    // Sleeping alone: waking some microseconds late costs a frame nothing.
    if (last_ != PaceClock::time_point::min()) {
        const std::chrono::nanoseconds on_top =
            paused_ < interval_ ? paused_ : std::chrono::nanoseconds(0);
        SleepUntil(last_ + interval_ + on_top);
    }
    // Counted from when the picture really goes up, not from when it was
    // due: a late picture must not let the next one follow it too soon.
    last_ = PaceClock::now();
    paused_ = std::chrono::nanoseconds(0);
}

}  // namespace flatfour
