// Keyboard commands: the seven command characters, Escape, and every other
// code, which must change nothing, in normal and in hand-turn mode alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "form1.h"
#include "scripted_platform.h"

namespace flatfour::testing {
namespace {

struct KeyCase {
    std::int16_t code;
    std::optional<std::int16_t> command;  // nothing: the key changes nothing
};

constexpr KeyCase kKeys[] = {
    {'-', kStartBackwards},
    {'+', kStartForwards},
    {',', kStartForwards},
    {'/', kStepBack},
    {'*', kStepForwards},
    {' ', kStepForwards},
    {'.', kStepForwards},
    // Neighbours of the command characters and their usual keys.
    {'=', {}},
    {'_', {}},
    {'0', {}},
    {'9', {}},
    {'a', {}},
    {'Z', {}},
    {'\\', {}},
    // Control characters: Enter, Backspace, Tab, NUL, DEL.
    {13, {}},
    {8, {}},
    {9, {}},
    {0, {}},
    {127, {}},
    // Codes whose low byte is a command character or Escape.
    {128 + '+', {}},
    {256 + '-', {}},
    {256 + 27, {}},
    {'.' - 256, {}},
    {27 - 256, {}},
    {255, {}},
    {32767, {}},
    {-1, {}},
    {-32768, {}},
};

TEST(KeyCommands, EachCodeStoresItsCommandOrChangesNothing)
{
    for (const KeyCase& c : kKeys) {
        for (const std::int16_t mode : {std::int16_t{0}, std::int16_t{1}}) {
            // Stopped, and with a command pending that the key must replace or leave.
            for (const std::int16_t pending : {kStopped, kStartForwards, kStepBack}) {
                SCOPED_TRACE(::testing::Message()
                             << "code " << c.code << ", nm " << mode << ", n " << pending);
                Harness h;
                h.Start();
                h.form.nm = mode;
                h.form.n = pending;
                h.form.l = 4;
                h.form.k = 1234.5;
                h.form.yyy = 7.0f;
                SharedState expected = StateOf(h.form);
                expected.n = c.command.value_or(pending);

                Key(c.code)(h.form);
                EXPECT_EQ(StateOf(h.form), expected);
                EXPECT_TRUE(h.platform.calls().empty()) << "a key only stores state";
            }
        }
    }
}

TEST(KeyCommands, EscapeEndsTheProgramInEitherModeAndStoresNothing)
{
    for (const std::int16_t mode : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(::testing::Message() << "nm " << mode);
        Harness h;
        h.Start();
        h.form.nm = mode;
        h.form.n = -1;
        const SharedState before = StateOf(h.form);
        EXPECT_THROW(Key(27)(h.form), ProgramEnded);
        EXPECT_EQ(StateOf(h.form), before);
        EXPECT_EQ(h.platform.calls(), std::vector<Call>{EndCall()});
    }
}

TEST(KeyCommands, TheLaterOfTwoKeysInOnePassIsTaken)
{
    struct Pair {
        std::int16_t first, second;
        int move;  // from standing still, on the next tick
    };
    const Pair pairs[] = {
        {'+', '/', -1}, {'/', '+', +2}, {'-', '.', +1},
        {'*', '-', -2}, {'+', 'q', +2},  // an ignored key does not cancel the command before it
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(::testing::Message() << p.first << " then " << p.second);
        Harness h;
        h.Start();
        h.form.l = 10;
        h.form.n = 0;
        h.platform.NextPass({Key(p.first), Key(p.second)});
        h.form.Tick();
        EXPECT_EQ(h.TickMove(), p.move);
    }
}

TEST(KeyCommands, AStartKeyRepeatedWhileRunningIsANewStart)
{
    Harness h;
    h.Start();
    h.form.l = 5;
    h.platform.NextPass({Key('+')});
    EXPECT_EQ(h.TickMove(), +1);
    h.platform.NextPass({Key('+')});
    EXPECT_EQ(h.TickMove(), +2);
    EXPECT_EQ(h.TickMove(), +2);
    EXPECT_EQ(h.TickMove(), +1);
}

TEST(KeyCommands, KeyAndHandTurnMovementInOnePassTheLaterIsTaken)
{
    struct Order {
        const char* what;
        std::vector<Action> pass;
        int move;
    };
    Order orders[] = {
        {"movement down, then start backwards", {Move(1.0f, 9.0f), Key('-')}, -2},
        {"start backwards, then movement down", {Key('-'), Move(1.0f, 9.0f)}, +1},
    };
    for (Order& o : orders) {
        SCOPED_TRACE(o.what);
        Harness h;
        h.Start();
        h.form.l = 10;
        h.form.n = 0;
        h.form.nm = 1;
        h.platform.NextPass(std::move(o.pass));
        h.form.Tick();
        EXPECT_EQ(h.TickMove(), o.move);
    }
}

}  // namespace
}  // namespace flatfour::testing
