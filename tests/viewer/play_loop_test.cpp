// The play loop a tick at a time: what each command does from each run
// state, the wrap-around at both ends of the frame table, and what Delay
// hands to the platform.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "form1.h"
#include "scripted_platform.h"

namespace flatfour::testing {
namespace {

// A named set of the three run fields n, m and mm, as SetRunState writes them and ExpectRunState
// compares them; the name only labels failure messages.
struct RunState {
    const char* name;
    std::int16_t n, m, mm;
};
// The four run states the tests start from or expect to end in; each test refers to them by name,
// never by their field values.
constexpr RunState kStoppedState{"stopped", kStopped, 0, 0};
constexpr RunState kStartState{"forwards, start state", kRunning, 0, 0};
constexpr RunState kForwardsState{"forwards after start-forwards", kRunning, 0, 1};
constexpr RunState kBackwardsState{"backwards", kRunning, 1, 0};

constexpr std::int16_t kNoCommand = kStopped;  // n holds the run step only

// A pending command takes n in place of the state's run step, so a state paired with a command
// keeps only its m and mm; with kNoCommand, n gets the state's own step.
void SetRunState(Form1& form, const RunState& state, std::int16_t command)
{
    form.n = command == kNoCommand ? state.n : command;
    form.m = state.m;
    form.mm = state.mm;
}

// Only the three run fields are compared, so the frame position l and the pace k are left to each
// caller's own checks.
void ExpectRunState(const Form1& form, const RunState& state)
{
    EXPECT_EQ(form.n, state.n) << "run state should be " << state.name;
    EXPECT_EQ(form.m, state.m) << "run state should be " << state.name;
    EXPECT_EQ(form.mm, state.mm) << "run state should be " << state.name;
}

// One row of the tick table. The command is taken on the first tick, so that tick's move can
// differ from the steady move of the ticks after it: starting forwards from stopped moves +2 and
// then +1, while a step command moves once and leaves the engine stopped.
struct TickCase {
    RunState before;
    std::int16_t command;
    int move_on_command_tick;
    int move_later;
    RunState after;
};

// Every run state against every command, from a position where nothing wraps.
constexpr TickCase kTickTable[] = {
    {kStoppedState, kNoCommand, 0, 0, kStoppedState},
    {kStoppedState, kStartBackwards, -2, -1, kBackwardsState},
    {kStoppedState, kStartForwards, +2, +1, kForwardsState},
    {kStoppedState, kStepBack, -1, 0, kStoppedState},
    {kStoppedState, kStepForwards, +1, 0, kStoppedState},
    {kStartState, kNoCommand, +1, +1, kStartState},
    {kStartState, kStartBackwards, -2, -1, kBackwardsState},
    {kStartState, kStartForwards, +2, +1, kForwardsState},
    {kStartState, kStepBack, -1, 0, kStoppedState},
    {kStartState, kStepForwards, +1, 0, kStoppedState},
    {kForwardsState, kNoCommand, +1, +1, kForwardsState},
    {kForwardsState, kStartBackwards, -2, -1, kBackwardsState},
    {kForwardsState, kStartForwards, +2, +1, kForwardsState},
    {kForwardsState, kStepBack, 0, 0, kStoppedState},
    {kForwardsState, kStepForwards, 0, 0, kStoppedState},
    {kBackwardsState, kNoCommand, -1, -1, kBackwardsState},
    {kBackwardsState, kStartBackwards, -2, -1, kBackwardsState},
    {kBackwardsState, kStartForwards, +2, +1, kForwardsState},
    {kBackwardsState, kStepBack, 0, 0, kStoppedState},
    {kBackwardsState, kStepForwards, 0, 0, kStoppedState},
};

TEST(PlayLoop, EveryRunStateAgainstEveryCommand)
{
    for (const TickCase& c : kTickTable) {
        SCOPED_TRACE(::testing::Message()
                     << "run state " << c.before.name << ", command " << c.command);
        Harness h;
        h.Start();
        // Position 10 lies well inside the 24 slots, so a move of up to two steps either way never
        // wraps and each move reads as plain.
        h.form.l = 10;
        SetRunState(h.form, c.before, c.command);

        EXPECT_EQ(h.TickMove(), c.move_on_command_tick);
        ExpectRunState(h.form, c.after);
        // Three more ticks with no new input show that the command was taken once and that the run
        // state it left holds.
        for (int later = 0; later < 3; ++later) EXPECT_EQ(h.TickMove(), c.move_later);
        ExpectRunState(h.form, c.after);
    }
}

// Each case sets a position and a run state, then lists the slots the next ticks must show, one
// tick per entry.
struct WrapCase {
    const char* what;
    std::int16_t start;
    RunState state;
    std::int16_t command;
    std::vector<int> shown;  // slots of the next ticks
};

TEST(PlayLoop, WrapsAroundAtBothEnds)
{
    // The slots wrap modulo 24 in both directions. For example, starting backwards at 0 moves -2
    // to slot 22 and then -1 a tick, and starting forwards at 23 moves +2 to slot 1.
    const WrapCase cases[] = {
        {"forwards from 23", 23, kStartState, kNoCommand, {0, 1}},
        {"forwards after start from 23", 23, kForwardsState, kNoCommand, {0, 1}},
        {"backwards from 0", 0, kBackwardsState, kNoCommand, {23, 22}},
        {"start backwards at 0", 0, kStoppedState, kStartBackwards, {22, 21, 20}},
        {"start backwards at 1", 1, kForwardsState, kStartBackwards, {23, 22}},
        {"start forwards at 23", 23, kStoppedState, kStartForwards, {1, 2, 3}},
        {"start forwards at 22", 22, kBackwardsState, kStartForwards, {0, 1}},
        {"step back at 0, stopped", 0, kStoppedState, kStepBack, {23, 23}},
        {"step back at 0, start state", 0, kStartState, kStepBack, {23, 23}},
        {"step forwards at 23", 23, kStoppedState, kStepForwards, {0, 0}},
        {"step forwards while running backwards at 0", 0, kBackwardsState, kStepForwards, {0, 0}},
        {"step back while running forwards at 23", 23, kForwardsState, kStepBack, {23, 23}},
        {"step back while running backwards at 0", 0, kBackwardsState, kStepBack, {0, 0}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.Start();
        h.form.l = c.start;
        SetRunState(h.form, c.state, c.command);
        // Start cleared the start-up's own calls, and Shown keeps only ShowPicture calls, so the
        // list holds exactly these ticks' slots.
        for (std::size_t i = 0; i < c.shown.size(); ++i) h.form.Tick();
        EXPECT_EQ(h.platform.Shown(), c.shown);
    }
}

TEST(PlayLoop, FromStartUpShowsEveryFrameInTurnAtTheStartPace)
{
    Harness h;
    h.Start();
    for (int tick = 0; tick < 25; ++tick) h.form.Tick();

    std::vector<int> expected_slots;
    // Start leaves position 0, so tick t shows slot t % 24: slots 1 to 23, then 0, then 1 again on
    // tick 25.
    for (int tick = 1; tick <= 25; ++tick) expected_slots.push_back(tick % 24);
    EXPECT_EQ(h.platform.Shown(), expected_slots);
    // Every pause has 1000001 iterations, the start pace of k 1000000 plus one; no tick here
    // changes k.
    EXPECT_EQ(h.platform.Pauses(), std::vector<std::int64_t>(25, 1000001));
}

TEST(PlayLoop, EveryTickShowsThenPausesThenRunsOneEventPass)
{
    // Also while the engine stands, so that input is served once a tick.
    Harness h;
    h.Start();
    h.form.l = 7;
    SetRunState(h.form, kStoppedState, kNoCommand);
    // A k of 20000 gives pauses of 20001 iterations. Start-up used 23 event passes, so these two
    // ticks run passes 24 and 25.
    h.form.k = 20000;
    h.form.Tick();
    h.form.Tick();
    const std::vector<Call> expected = {ShowCall(7), PauseCall(20001), PassCall(24),
                                        ShowCall(7), PauseCall(20001), PassCall(25)};
    EXPECT_EQ(h.platform.calls(), expected);
}

TEST(PlayLoop, OnlyTheLastCommandOfAPassIsTaken)
{
    Harness h;
    h.Start();
    h.form.l = 10;
    SetRunState(h.form, kStoppedState, kNoCommand);
    // Both keys arrive in the pass at the end of the first tick, so that tick moves 0. '+'
    // replaces '-', and the next tick moves +2 as a start-forwards command does, then +1 after.
    h.platform.NextPass({Key('-'), Key('+')});
    EXPECT_EQ(h.TickMove(), 0);
    EXPECT_EQ(h.TickMove(), +2);
    EXPECT_EQ(h.TickMove(), +1);
}

TEST(PlayLoop, RefusesToShowAPositionOutsideTheTable)
{
    // Cannot arise from the loop's own arithmetic; the check guards the
    // table against a position that something else has spoilt.
    for (const std::int16_t bad : {std::int16_t{24}, std::int16_t{-1}, std::int16_t{1000}}) {
        SCOPED_TRACE(bad);
        Harness h;
        h.Start();
        // l is written directly, past the loop's wrap-around; 24 is one past the last slot.
        h.form.l = bad;
        SetRunState(h.form, kStoppedState, kNoCommand);
        EXPECT_THROW(h.form.Tick(), std::out_of_range);
        // No platform call is logged at all: the position is rejected before anything is shown,
        // paused or passed.
        EXPECT_TRUE(h.platform.calls().empty());
    }
}

struct DelayCase {
    double k;
    std::int64_t iterations;
};

TEST(Delay, CountsWholePartOfKPlusOneThenRunsOneEventPass)
{
    // Non-negative k counts its whole part plus one: 4257.2f gives 4258 and 0.999999 gives 1. Any
    // negative k, even -0.5, gives 0. 16777217 is not a float, so the count needs a wider type.
    // FLT_MAX saturates at the int64 maximum.
    const DelayCase cases[] = {
        {0.0, 1},
        {-0.0, 1},
        {0.5, 1},
        {0.999999, 1},
        {1.0, 2},
        {static_cast<double>(4257.2f), 4258},
        {static_cast<double>(4441.6f), 4442},
        {20000.0, 20001},
        {1000000.0, 1000001},
        {static_cast<double>(16777216.0f), 16777217},  // past float's whole numbers
        {-0.5, 0},
        {-1.0, 0},
        {-1000000.0, 0},
        {-static_cast<double>(FLT_MAX), 0},
        // The largest a pointer can set, far beyond any real count.
        {static_cast<double>(FLT_MAX), std::numeric_limits<std::int64_t>::max()},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k = " << c.k);
        Harness h;
        h.Start();
        h.form.k = c.k;
        h.form.Delay();
        // Delay makes exactly one pause and then one event pass, which is pass 24 because start-up
        // ran 23.
        const std::vector<Call> expected = {PauseCall(c.iterations), PassCall(24)};
        EXPECT_EQ(h.platform.calls(), expected);
    }
}

TEST(Delay, ReadsKOnceBeforeTheEventPass)
{
    // A movement inside the pass sets the pace of the next count, not this one.
    Harness h;
    h.Start();
    // In normal mode, Move(0, 5) sets the pace to 0, as the pointer test's left edge shows. The
    // first Delay has already counted 1000001, so only the second one counts 1.
    h.platform.NextPass({Move(0.0f, 5.0f)});
    h.form.Delay();
    h.form.Delay();
    EXPECT_EQ(h.platform.Pauses(), (std::vector<std::int64_t>{1000001, 1}));
}

}  // namespace
}  // namespace flatfour::testing
