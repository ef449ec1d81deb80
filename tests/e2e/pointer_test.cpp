// Hand-turn mode through real pointer input: a click switches it on, each
// movement steps the engine, a second click puts the earlier motion back.
#include <gtest/gtest.h>

#include "steps.h"

namespace flatfour::e2e {
namespace {

struct Move {
    int x;
    int y;
    int step;  // frames the engine moves
};

// Moves the pointer along `moves`, each far enough from the last that no
// two clicks around them make a double click.
void Follow(Flatfour& app, int& frame, const std::vector<Move>& moves)
{
    for (const Move& m : moves) {
        SCOPED_TRACE("to " + std::to_string(m.x) + "," + std::to_string(m.y));
        app.Window().MoveTo(m.x, m.y);
        ExpectStep(app, frame, m.step);
    }
}

TEST(Pointer, HandTurnStepsDownForwardsUpBackAndASecondClickRestoresRunning)
{
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();
    // Input during loading would be overwritten by the start state.
    ASSERT_TRUE(app.WaitForRunning(+1));

    w.MoveTo(500, 300);  // in normal mode: only the pace changes
    w.Click();           // hand-turn mode; the engine keeps running ...
    w.MoveTo(500, 340);  // ... until the first movement steps and stops it
    int frame = app.WaitForStill();
    ASSERT_NE(frame, 0);
    Follow(app, frame,
           {{500, 400, +1}, {500, 460, +1}, {500, 420, -1}, {500, 380, -1}, {560, 380, +1}});

    w.Click();  // back to normal mode: running forwards again
    const std::vector<int> seen = app.WatchFrames(4, milliseconds(3000));
    EXPECT_EQ(seen.size(), 4u) << "the engine did not run again";
}

TEST(Pointer, ASecondClickRestoresAStoppedEngineAndMovementsNoLongerStep)
{
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();
    int frame = StopAndTurnByHand(app, 300, 200);
    ASSERT_NE(frame, 0);
    Follow(app, frame, {{300, 260, +1}, {300, 200, -1}, {300, 140, -1}});
    w.Click();
    Follow(app, frame, {{300, 300, 0}, {300, 100, 0}, {600, 100, 0}});
}

TEST(Pointer, MovementsOutsideTheWindowWhileAButtonIsHeldStillStep)
{
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();
    int frame = StopAndTurnByHand(app, 400, 400);
    ASSERT_NE(frame, 0);
    w.MoveTo(400, 300);
    frame = app.WaitForStill();
    w.ButtonDown(3);  // a button held, not a click
    Follow(app, frame, {{400, 900, +1}, {400, -15, -1}});
    w.ButtonUp(3);
}

}  // namespace
}  // namespace flatfour::e2e
