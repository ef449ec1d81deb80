// The hand-turn switch: a click saves the run state on the way in and puts
// it back on the way out, while pointer movements in between turn the
// engine one frame at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "form1.h"
#include "scripted_platform.h"

namespace flatfour::testing {
namespace {

// Entering copies n, m and mm into n1, m1 and mm1 and sets nm to 1. Leaving copies them back and
// sets nm to 0. The test checks that every other field of the state, set to distinct values here,
// stays as it was.
TEST(HandTurn, ClickSavesOnEnteringRestoresOnLeavingAndTouchesNothingElse)
{
    Harness h;
    h.Start();
    h.form.l = 6;
    h.form.k = 321.5;
    h.form.yyy = 4.5f;
    h.form.n = kStepBack;
    h.form.m = 1;
    h.form.mm = 0;
    h.form.n1 = kStartForwards;
    h.form.m1 = 0;
    h.form.mm1 = 1;

    // The earlier n1, kStartForwards, is overwritten with the kStepBack that n held at the click;
    // m1 and mm1 likewise take 1 and 0 from m and mm.
    SharedState entered = StateOf(h.form);
    entered.nm = 1;
    entered.n1 = kStepBack;
    entered.m1 = 1;
    entered.mm1 = 0;
    h.form.Picture1_Click();
    EXPECT_EQ(StateOf(h.form), entered);

    // What hand turning does in between is overwritten on leaving.
    h.form.n = kStepForwards;
    h.form.m = 0;
    h.form.mm = 1;
    h.form.l = 9;
    // The hand-turn values kStepForwards, 0, 1 give way to the saved kStepBack, 1, 0, while l
    // keeps the 9 set in between.
    SharedState left = StateOf(h.form);
    left.nm = 0;
    left.n = kStepBack;
    left.m = 1;
    left.mm = 0;
    h.form.Picture1_Click();
    EXPECT_EQ(StateOf(h.form), left);
    // Neither click reaches the platform; both only store state.
    EXPECT_TRUE(h.platform.calls().empty());
}

// In the tables below, each tick's move shows the pass queued one tick earlier. So the click's
// effect, and each movement's, appears a tick after the NextPass that carries it.
struct SpellCase {
    const char* run_state;
    std::int16_t n, m, mm;
    int before;      // each tick before the first movement, and after leaving
    int first_down;  // the tick after the first movement, downwards
    int first_up;    // likewise upwards
};

// Each run state is tried with two movements, both below or both above the height of 15. The first
// movement's tick still yields `before`, and the second's tick yields `first`. The tick after that
// yields the plain step. Leaving then returns to `before` from wherever hand turning stopped.
TEST(HandTurn, SpellFromEachRunStateInBothDirections)
{
    const SpellCase cases[] = {
        {"stopped", 0, 0, 0, 0, +1, -1},
        {"forwards, start state", 1, 0, 0, +1, +1, -1},
        {"forwards after start-forwards", 1, 0, 1, +1, 0, 0},
        {"backwards", 1, 1, 0, -1, 0, 0},
    };
    struct Direction {
        const char* name;
        float first_y, second_y;  // against a last hand-turn height of 15
        int step;
    };
    // A step of +1 for "down" means a larger y moves forwards, and a smaller y moves backwards.
    const Direction directions[] = {{"down", 20.0f, 25.0f, +1}, {"up", 10.0f, 5.0f, -1}};

    for (const SpellCase& c : cases) {
        for (const Direction& d : directions) {
            SCOPED_TRACE(::testing::Message() << c.run_state << ", moving " << d.name);
            Harness h;
            h.Start();
            h.form.l = 10;
            h.form.n = c.n;
            h.form.m = c.m;
            h.form.mm = c.mm;
            h.form.yyy = 15.0f;

            h.platform.NextPass({Click()});
            EXPECT_EQ(h.TickMove(), c.before);
            EXPECT_EQ(h.TickMove(), c.before) << "entering keeps the run state";
            h.platform.NextPass({Move(2.0f, d.first_y)});
            EXPECT_EQ(h.TickMove(), c.before);
            h.platform.NextPass({Move(2.0f, d.second_y)});
            const int first = (d.step > 0) ? c.first_down : c.first_up;
            EXPECT_EQ(h.TickMove(), first) << "first movement";
            EXPECT_EQ(h.TickMove(), d.step) << "further movement";
            h.platform.NextPass({Click()});
            EXPECT_EQ(h.TickMove(), 0) << "no movement";
            const int reached = h.form.l;
            EXPECT_EQ(h.TickMove(), c.before) << "after leaving, from the frame reached";
            EXPECT_EQ(h.TickMove(), c.before);
            // Two ticks of `before` from `reached`, wrapped to 0..23. For example, reached 0 and
            // before -1 gives (0 - 2 + 24) % 24 = 22; without the +24 the result would be
            // negative.
            EXPECT_EQ(h.form.l, (reached + 2 * c.before + 24) % 24);

            const std::vector<std::int64_t> pauses = h.platform.Pauses();
            // Three slow pauses come first: both entering ticks and the first movement's. The
            // remaining five are short, from the tick that applies the first movement on, even
            // after leaving.
            const std::vector<std::int64_t> expected = {1000001, 1000001, 1000001, 20001,
                                                        20001,   20001,   20001,   20001};
            EXPECT_EQ(pauses, expected)
                << "hand-turn pace from the first movement on, also after leaving";
        }
    }
}

// With no movement between the clicks, the pause stays at k + 1 (778) on all four ticks. The -2,
// then -1, of starting backwards runs on unbroken across both clicks.
TEST(HandTurn, EnteringAndLeavingWithoutMovementKeepsPaceAndMotion)
{
    Harness h;
    h.Start();
    h.form.l = 10;
    h.form.n = kStartBackwards;
    h.form.k = 777.0;
    h.platform.NextPass({Click()});
    EXPECT_EQ(h.TickMove(), -2);
    EXPECT_EQ(h.TickMove(), -1);
    h.platform.NextPass({Click()});
    EXPECT_EQ(h.TickMove(), -1);
    EXPECT_EQ(h.TickMove(), -1);
    EXPECT_EQ(h.platform.Pauses(), std::vector<std::int64_t>(4, 778));
}

// Click, Click enters and leaves, saving "stopped". The '-' key then starts backwards, and the
// third click saves that. Leaving therefore puts back running backwards, not the first snapshot.
TEST(HandTurn, ThirdClickOverwritesTheFirstSnapshot)
{
    Harness h;
    h.Start();
    h.form.l = 10;
    h.form.n = kStopped;
    h.platform.NextPass({Click(), Click()});  // snapshot: stopped
    EXPECT_EQ(h.TickMove(), 0);
    h.platform.NextPass({Key('-')});
    EXPECT_EQ(h.TickMove(), 0);
    h.platform.NextPass({Click()});  // snapshot: running backwards
    EXPECT_EQ(h.TickMove(), -2);
    h.platform.NextPass({Move(2.0f, 3.0f)});
    EXPECT_EQ(h.TickMove(), -1);
    h.platform.NextPass({Click()});
    EXPECT_EQ(h.TickMove(), 0);  // the movement's step stops it
    EXPECT_EQ(h.TickMove(), -1);
    EXPECT_EQ(h.TickMove(), -1);
}

struct OnePassCase {
    const char* what;
    std::vector<Action> entering_pass;
    // Its last tick carries the leaving pass, so that pass shows first in `after`.
    std::vector<int> in_hand_turn;  // moves of the ticks after the entering pass
    std::vector<Action> leaving_pass;
    std::vector<int> after;  // moves of the ticks after the leaving pass
};

TEST(HandTurn, KeysMovementsAndClicksInOnePassActInTheirOrder)
{
    // From standing still, with the last hand-turn height at 0.
    OnePassCase cases[] = {
        {"start key, then entering click: taken twice",
         {Key('+'), Click()},
         {+2, +1},
         {Click()},
         {+2, +1}},
        {"step key, then entering click: taken twice",
         {Key('/'), Click()},
         {-1, 0},
         {Click()},
         {-1, 0}},
        {"entering click, then start key: leaving restores standing",
         {Click(), Key('+')},
         {+2, +1},
         {Click()},
         {0, 0}},
        {"key in hand-turn mode, then leaving click: key lost",
         {Click()},
         {0, 0},
         {Key('-'), Click()},
         {0, 0}},
        {"movement, then leaving click: step lost",
         {Click()},
         {0, 0},
         {Move(1.0f, 4.0f), Click()},
         {0, 0}},
        {"leaving click, then key: key taken", {Click()}, {0, 0}, {Click(), Key('-')}, {-2, -1}},
        {"keys act in hand-turn mode, a movement stops them",
         {Click(), Key('-')},
         {-2, -1},
         {Move(1.0f, 4.0f)},
         {0, 0}},
        {"click, movement, click: step lost",
         {Click(), Move(1.0f, 4.0f), Click()},
         {0, 0},
         {},
         {0, 0}},
    };
    for (OnePassCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.Start();
        h.form.l = 10;
        h.form.n = kStopped;
        h.platform.NextPass(std::move(c.entering_pass));
        // This tick yields 0 because the entering pass only takes effect from the next one.
        EXPECT_EQ(h.TickMove(), 0);
        std::vector<int> moves;
        for (std::size_t i = 0; i < c.in_hand_turn.size(); ++i) {
            // The leaving pass is queued on the last hand-turn tick so that its result shows in
            // the first tick of `after`.
            if (i + 1 == c.in_hand_turn.size()) h.platform.NextPass(std::move(c.leaving_pass));
            moves.push_back(h.TickMove());
        }
        EXPECT_EQ(moves, c.in_hand_turn);
        moves.clear();
        for (std::size_t i = 0; i < c.after.size(); ++i) moves.push_back(h.TickMove());
        EXPECT_EQ(moves, c.after);
    }
}

// The movement between the two clicks sets the short pace, though its step is lost and nm ends at
// 0.
TEST(HandTurn, ClickMovementClickInOnePassKeepsTheHandTurnPace)
{
    Harness h;
    h.Start();
    h.platform.NextPass({Click(), Move(1.0f, 4.0f), Click()});
    EXPECT_EQ(h.TickMove(), +1);
    EXPECT_EQ(h.TickMove(), +1);  // the start state, put back
    EXPECT_EQ(h.TickMove(), +1);
    EXPECT_EQ(h.form.nm, 0);
    EXPECT_EQ(h.platform.Pauses(), (std::vector<std::int64_t>{1000001, 20001, 20001}));
}

}  // namespace
}  // namespace flatfour::testing
