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

    // The play loop paused for `pause` since the last picture. A pause
    // shorter than the refresh interval comes on top of it, so that the
    // pointer's paces keep the spread their counts give them; a longer one
    // (the start pace) keeps the rhythm by itself.
    void Paused(std::chrono::nanoseconds pause) { paused_ += pause; }

    // Sleeps until one refresh interval, and any shorter pause on top, has
    // passed since the last picture went on screen, then marks the present
    // moment as that of a new one.
    void WaitForNextPicture();

private:
    std::chrono::nanoseconds interval_ = std::chrono::nanoseconds(1'000'000'000) / 60;
    std::chrono::nanoseconds paused_{0};
    PaceClock::time_point last_ = PaceClock::time_point::min();
};

}  // namespace flatfour
