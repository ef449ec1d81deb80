// Start-up: the order in which frames are taken, shown and interleaved with
// event passes; what input during loading leaves for play; and the main
// procedure as a whole, up to the handler that ends it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "form1.h"
#include "scripted_platform.h"

namespace flatfour::testing {
namespace {

using Script = std::map<int, std::vector<Action>>;

// At appends, so a test can still add input to a loaded pass afterwards.
void Load(ScriptedPlatform& platform, const Script& script)
{
    for (const auto& [pass, actions] : script) platform.At(pass, actions);
}

TEST(StartUp, ShowsTheFirstFrameAtOnceThenTakesOneFramePerEventPass)
{
    Harness h;
    h.form.StartUp();

    // Holder 1 is taken and shown before any event pass. Each later holder is taken and then
    // followed by one pass, so holder h comes just before pass h - 1, and 24 holders need 23
    // passes.
    std::vector<Call> expected = {ImageCall(1), ShowCall(0)};
    for (int holder = 2; holder <= 24; ++holder) {
        expected.push_back(ImageCall(holder));
        expected.push_back(PassCall(holder - 1));
    }
    EXPECT_EQ(h.platform.calls(), expected);

    for (int slot = 0; slot < kFrameCount; ++slot) {
        // The slot keeps the holder's own picture, not a copy.
        EXPECT_EQ(h.form.frames[static_cast<std::size_t>(slot)], h.platform.PictureOf(slot + 1))
            << "slot " << slot;
    }
    // The start state has position 0, n 1 and a pace k of 1000000, the 1000001-iteration start
    // pace; everything else is zero.
    const SharedState start{0, 1, 0, 0, 0, 0, 0, 0, 1000000.0, 0.0f};
    EXPECT_EQ(StateOf(h.form), start);
}

TEST(StartUp, EachEventPassFindsExactlyTheSlotsStoredSoFar)
{
    Harness h;
    for (int pass = 1; pass <= 23; ++pass) {
        // Pass p follows the taking of holder p + 1 into slot p, so slots 0 to p are set and the
        // later slots are still null.
        h.platform.At(
            pass, {Peek([pass](const Form1& form) {
                for (int slot = 0; slot < kFrameCount; ++slot) {
                    const bool stored = form.frames[static_cast<std::size_t>(slot)] != nullptr;
                    EXPECT_EQ(stored, slot <= pass) << "pass " << pass << ", slot " << slot;
                }
            })});
    }
    h.form.StartUp();
    // No pass follows the last holder, so start-up runs exactly 23 passes.
    EXPECT_EQ(h.platform.passes(), 23);
}

struct LoadingCase {
    const char* what;
    Script script;
    // What input may leave at the hand-over; everything else is the start state.
    std::int16_t nm = 0;
    std::int16_t n1 = 0;
    float yyy = 0.0f;
};

TEST(StartUp, InputDuringLoadingLeavesOnlyModeSnapshotAndLastHandTurnHeight)
{
    // As the cases show, a click toggles nm, so an odd number of clicks leaves 1. A click also
    // snapshots the pending command into n1: '-' then a click leaves -1, but a click before the
    // key leaves 0, and a second click keeps the first snapshot. yyy keeps the last hand-turn
    // height, and a normal movement leaves it alone.
    const LoadingCase cases[] = {
        {"no input", {}},
        {"a command key", {{1, {Key('-')}}}},
        {"a command key in the last pass", {{23, {Key('+')}}}},
        {"keys that change nothing", {{4, {Key('a'), Key(13), Key(200)}}}},
        {"a movement in normal mode", {{10, {Move(7.0f, 14.0f)}}}},
        {"a movement giving a negative pace", {{10, {Move(-1.0f, 14.0f)}}}},
        {"one click", {{2, {Click()}}}, 1},
        {"two clicks in different passes", {{2, {Click()}}, {20, {Click()}}}},
        {"two clicks in one pass", {{7, {Click(), Click()}}}},
        {"three clicks", {{1, {Click()}}, {2, {Click()}}, {3, {Click()}}}, 1},
        {"a start key, then a click", {{3, {Key('-')}}, {4, {Click()}}}, 1, -1},
        {"a step key and a click in one pass", {{3, {Key('/'), Click()}}}, 1, -2},
        {"a click, then a key in one pass", {{3, {Click(), Key('-')}}}, 1, 0},
        {"a key and a click, later a second click",
         {{3, {Key('+'), Click()}}, {9, {Click()}}},
         0,
         3},
        {"a click and a hand-turn movement", {{5, {Click(), Move(3.0f, 12.5f)}}}, 1, 0, 12.5f},
        {"a hand-turn movement upwards", {{1, {Click()}}, {2, {Move(3.0f, -4.0f)}}}, 1, 0, -4.0f},
        {"hand turning, then a normal movement",
         {{5, {Click(), Move(3.0f, 12.5f)}}, {6, {Click(), Move(3.0f, 2.0f)}}},
         0,
         0,
         12.5f},
    };
    for (const LoadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Load(h.platform, c.script);
        h.form.StartUp();
        // Only the three fields a case names may differ from the start state.
        const SharedState expected{0, 1, 0, 0, c.nm, c.n1, 0, 0, 1000000.0, c.yyy};
        EXPECT_EQ(StateOf(h.form), expected);
        EXPECT_EQ(h.platform.passes(), 23);
    }
}

struct EndingCase {
    const char* what;
    Script script;
    int last_pass;
};

TEST(StartUp, EscapeOrDoubleClickDuringLoadingEndsBeforePlay)
{
    const EndingCase cases[] = {
        {"Escape in the first pass", {{1, {Key(27)}}}, 1},
        {"Escape midway", {{12, {Key(27)}}}, 12},
        {"a double click in the last pass", {{23, {DblClick()}}}, 23},
        {"a click, then a double click", {{8, {Click(), DblClick()}}}, 8},
        {"Escape in hand-turn mode", {{2, {Click()}}, {5, {Key(27)}}}, 5},
        {"a command key, then Escape", {{6, {Key('+'), Key(27)}}}, 6},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Load(h.platform, c.script);
        // Input queued after the ending one, in the same pass and later, must never run.
        h.platform.At(c.last_pass, {Click()});
        h.platform.At(c.last_pass + 1, {Click()});

        EXPECT_THROW(h.form.StartUp(), ProgramEnded);
        EXPECT_EQ(h.platform.calls().back(), EndCall());
        EXPECT_EQ(h.platform.passes(), c.last_pass);
        std::vector<int> holders;
        // Holder p + 1 is taken before pass p, so the pass that ends the run comes after one more
        // holder than its number.
        for (int holder = 1; holder <= c.last_pass + 1; ++holder) holders.push_back(holder);
        EXPECT_EQ(h.platform.HoldersAsked(), holders);
        // Only slot 0, shown before the first pass, is ever shown while loading.
        EXPECT_EQ(h.platform.Shown(), std::vector<int>{0});
        // k still 0 and n not 1 show that the run ended before the start-state values (k 1000000,
        // n 1) were written.
        EXPECT_EQ(h.form.k, 0.0) << "the start state was set";
        EXPECT_NE(h.form.n, 1) << "the start state was set";
    }
}

TEST(StartUp, StartKeyThenClickDuringLoadingIsTakenWhenHandTurnModeIsLeft)
{
    Harness h;
    h.platform.At(3, {Key('-')});
    h.platform.At(4, {Click()});
    h.Start();
    EXPECT_EQ(h.TickMove(), +1);  // the start state runs forwards in hand-turn mode
    // This click leaves hand-turn mode at the end of the second tick. The snapshot of '-' then
    // drives the third tick.
    h.platform.NextPass({Click()});
    EXPECT_EQ(h.TickMove(), +1);
    EXPECT_EQ(h.TickMove(), -2);  // the saved start-backwards command
    EXPECT_EQ(h.TickMove(), -1);
}

TEST(StartUp, ClickDuringLoadingRunsForwardsUntilLeftThenStands)
{
    Harness h;
    h.platform.At(10, {Click()});
    h.Start();
    EXPECT_EQ(h.TickMove(), +1);
    h.platform.NextPass({Click()});
    EXPECT_EQ(h.TickMove(), +1);
    EXPECT_EQ(h.TickMove(), 0);  // the run state saved during loading: stopped
    EXPECT_EQ(h.TickMove(), 0);
    // Four ticks give four pauses at the start pace: neither click changes k.
    EXPECT_EQ(h.platform.Pauses(), std::vector<std::int64_t>(4, 1000001));
}

TEST(StartUp, HandTurnMovementDuringLoadingIsTheFirstComparisonInPlay)
{
    Harness h;
    h.platform.At(5, {Click(), Move(3.0f, 20.0f)});
    h.Start();
    h.platform.NextPass({Move(3.0f, 10.0f)});  // lower than 0, higher than 20
    // The first tick runs forwards as the start state does. Its pass delivers a movement that is
    // compared against the height 20 saved during loading, so the next tick steps back once and
    // the one after stands.
    EXPECT_EQ(h.TickMove(), +1);
    EXPECT_EQ(h.TickMove(), -1);
    EXPECT_EQ(h.TickMove(), 0);
}

struct PlayEndingCase {
    const char* what;
    Script script;
    std::vector<int> shown;
};

TEST(MainProcedure, PlaysFromTheFirstFrameUntilAHandlerEndsIt)
{
    // Pass 23 + t is the pass at the end of tick t.
    const PlayEndingCase cases[] = {
        {"Escape after three ticks", {{26, {Key(27)}}}, {0, 1, 2, 3}},
        {"a pending command, then a double click", {{25, {Key('+'), DblClick()}}}, {0, 1, 2}},
        {"Escape in hand-turn mode",
         {{24, {Click()}}, {25, {Move(1.0f, 1.0f)}}, {27, {Key(27)}}},
         {0, 1, 2, 3, 3}},
        {"a double click in the first pass", {{1, {DblClick()}}}, {0}},
    };
    for (const PlayEndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Load(h.platform, c.script);
        // Form_Activate runs start-up and then the play loop in one call; in these tests it is
        // left only through EndProgram's exception.
        EXPECT_THROW(h.form.Form_Activate(), ProgramEnded);
        EXPECT_EQ(h.platform.Shown(), c.shown);
        EXPECT_EQ(h.platform.calls().back(), EndCall());
    }
}

TEST(MainProcedure, FirstTickFollowsTheLastLoadingPassDirectly)
{
    Harness h;
    h.platform.At(24, {Key(27)});
    EXPECT_THROW(h.form.Form_Activate(), ProgramEnded);
    // These are the last six calls: loading's final holder and pass, the first tick's show, pause
    // and pass, then the end. Nothing comes between the last loading pass and that first tick.
    const std::vector<Call> tail(h.platform.calls().end() - 6, h.platform.calls().end());
    const std::vector<Call> expected = {ImageCall(24),      PassCall(23), ShowCall(1),
                                        PauseCall(1000001), PassCall(24), EndCall()};
    EXPECT_EQ(tail, expected);
}

}  // namespace
}  // namespace flatfour::testing
