// Moves that several end-to-end tests make the same way, read off the
// screen: the engine stopped after it has started by itself, and one
// commanded step of the stopped engine.
#pragma once

#include <gtest/gtest.h>

#include "flatfour_app.h"

namespace flatfour::e2e {

// Waits until it plays forwards by itself, so that loading is over (input
// during loading would be overwritten by the start state), then stops it
// with "/". The frame it stands on; 0, with the failure recorded, if it did
// not run or did not stop.
inline int StopOnceRunning(Flatfour& app)
{
    if (!app.WaitForRunning(+1)) {
        ADD_FAILURE() << "it did not play forwards by itself";
        return 0;
    }
    app.Window().Key("slash");
    const int frame = app.WaitForStill();
    if (frame == 0) ADD_FAILURE() << "'/' did not stop the engine";
    return frame;
}

// Stops the engine as StopOnceRunning does, then clicks at client pixel
// (x, y) to enter hand-turn mode. The frame it stands on; 0, with the
// failure recorded, if it did not stop.
inline int StopAndTurnByHand(Flatfour& app, int x, int y)
{
    const int frame = StopOnceRunning(app);
    if (frame == 0) return 0;
    app.Window().MoveTo(x, y);
    app.Window().Click();
    return frame;
}

// After input that should move the stopped engine by `step` frames: waits
// for that frame and for the picture to settle; `frame` becomes what it
// settled on.
inline void ExpectStep(Flatfour& app, int& frame, int step)
{
    const int expected = FrameAfter(frame, step);
    EXPECT_TRUE(app.WaitForFrame(expected));
    frame = app.WaitForStill();
    EXPECT_EQ(frame, expected);
}

}  // namespace flatfour::e2e
