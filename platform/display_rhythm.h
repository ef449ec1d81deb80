// The display's rhythm: a new picture goes on screen no sooner than one
// refresh interval after the one before it. Pictures drawn faster than the
// screen refreshes are never seen whole: each refresh would catch pieces of
// several, and the drawing would only burn processor time.
#pragma once

#include <chrono>

#include "pacing.h"

namespace flatfour {

class DisplayRhythm {
public:
    // The refresh rate the display mode reports, in Hz; 0 or less where it
    // reports none (a virtual display), which counts as 60 Hz.
    void SetRefreshRate(int hertz);
    std::chrono::nanoseconds Interval() const { return interval_; }

    // Sleeps until one refresh interval has passed since the last picture
    // went on screen, then marks the present moment as that of a new one.
    void WaitForNextPicture();

private:
    std::chrono::nanoseconds interval_ = std::chrono::nanoseconds(1'000'000'000) / 60;
    PaceClock::time_point last_ = PaceClock::time_point::min();
};

}  // namespace flatfour
