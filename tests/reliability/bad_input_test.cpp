// Input no user would give on purpose, and plenty of it: every 16-bit
// character code, pointer positions at and beyond the float range, and long
// random sequences of events between ticks. Whatever arrives, the program
// must not fail, and the shared state must stay what the play loop can take.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "form1.h"
#include "key_mapping.h"
#include "pacing.h"
#include "scripted_platform.h"

namespace flatfour::reliability {
namespace {

using flatfour::testing::ProgramEnded;
using flatfour::testing::ScriptedPlatform;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string Describe(const Form1& form)
{
    std::ostringstream out;
    out << "l=" << form.l << " n=" << form.n << " m=" << form.m << " mm=" << form.mm
        << " nm=" << form.nm << " k=" << form.k << " yyy=" << form.yyy;
    return out.str();
}

// What holds whenever handlers have run: a value the next tick can take.
::testing::AssertionResult ValidAfterEvents(const Form1& form)
{
    const bool n_known = form.n >= -2 && form.n <= 3;
    const bool flags = (form.m == 0 || form.m == 1) && (form.mm == 0 || form.mm == 1) &&
                       !(form.m == 1 && form.mm == 1);
    const bool mode = form.nm == 0 || form.nm == 1;
    const bool position = form.l >= 0 && form.l < kFrameCount;
    if (n_known && flags && mode && position && !std::isnan(form.k))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after events: " << Describe(form);
}

// What holds right after a tick: the command is taken, so the engine either
// runs (n = 1) or stands (n = 0, with neither direction marked), and the
// frame on screen is slot l.
::testing::AssertionResult ValidAfterTick(const Form1& form, const ScriptedPlatform& platform)
{
    const bool taken = form.n == 0 || form.n == 1;
    const bool stands_clean = form.n != 0 || (form.m == 0 && form.mm == 0);
    const bool shown = platform.LastShown() == form.l;
    if (taken && stands_clean && shown && ValidAfterEvents(form))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "after tick: " << Describe(form) << " shown=" << platform.LastShown();
}

struct Started {
    ScriptedPlatform platform;
    Form1 form{platform};
    Started() { form.StartUp(); }
};

// The character table as the user sees it; every other code changes nothing.
const std::map<int, std::int16_t> kCommands = {{'-', -1}, {'+', 3}, {',', 3}, {'/', -2},
                                               {'*', 2},  {' ', 2}, {'.', 2}};

TEST(BadInput, EveryCharacterCodeIsACommandIgnoredOrEscape)
{
    Started s;
    for (int code = 0; code <= 0xFFFF; ++code) {
        SCOPED_TRACE(code);
        // A 16-bit code arrives in a signed 16-bit integer: above 0x7FFF it
        // is negative, and must not be mistaken for its low byte.
        auto key = static_cast<std::int16_t>(static_cast<std::uint16_t>(code));
        const std::int16_t before = s.form.n;
        if (code == 27) {
            EXPECT_THROW(s.form.Picture1_KeyPress(key), ProgramEnded);
            continue;
        }
        s.form.Picture1_KeyPress(key);
        const auto command = kCommands.find(code);
        EXPECT_EQ(s.form.n, command != kCommands.end() ? command->second : before);
        s.form.Tick();
        ASSERT_TRUE(ValidAfterTick(s.form, s.platform));
    }
}

std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Typed text reaches KeyPress through the platform's mapping: whatever
// character is typed, in any plane, only the seven command characters
// themselves give commands, and no text ends the program (Escape comes
// from its key, not from text).
TEST(BadInput, EveryTypedCharacterInEveryPlaneThroughTheTextPath)
{
    Started s;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // no character, not encodable
        const std::int16_t before = s.form.n;
        for (std::int16_t code : TextCharCodes(Utf8(c))) {
            std::int16_t key = code;
            ASSERT_NO_THROW(s.form.Picture1_KeyPress(key))
                << "U+" << std::hex << static_cast<std::uint32_t>(c);
        }
        const auto command = kCommands.find(static_cast<int>(c));
        ASSERT_EQ(s.form.n, command != kCommands.end() ? command->second : before)
            << "U+" << std::hex << static_cast<std::uint32_t>(c);
        if (c % 64 == 0) {
            s.form.Tick();
            ASSERT_TRUE(ValidAfterTick(s.form, s.platform));
        }
    }
}

// Text as a broken input method might hand it over: random bytes, most of
// them no valid UTF-8.
TEST(BadInput, MalformedTextGivesNoCommandAndDoesNotEndTheProgram)
{
    Started s;
    std::mt19937 random(99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 8);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        for (int b = length(random); b > 0; --b) text += static_cast<char>(byte(random));
        for (std::int16_t code : TextCharCodes(text)) {
            std::int16_t key = code;
            const std::int16_t before = s.form.n;
            ASSERT_NO_THROW(s.form.Picture1_KeyPress(key)) << "code " << code;
            const auto command = kCommands.find(code);
            ASSERT_EQ(s.form.n, command != kCommands.end() ? command->second : before)
                << "code " << code;
        }
    }
    s.form.Tick();
    EXPECT_TRUE(ValidAfterTick(s.form, s.platform));
}

TEST(BadInput, PointerPositionsBeyondTheFloatRange)
{
    const float values[] = {0.0f,  -0.0f,  FLT_TRUE_MIN, FLT_MIN,  -FLT_MIN, 14.868f, 28.6328125f,
                            1e19f, -1e19f, FLT_MAX,      -FLT_MAX, kInf,     -kInf,   kNaN};
    for (int mode = 0; mode <= 1; ++mode) {
        for (float x : values) {
            for (float y : values) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << " X " << x << " Y " << y);
                Started s;
                if (mode == 1) s.form.Picture1_Click();
                const double k_before = s.form.k;
                float X = x;
                float Y = y;
                s.form.Picture1_MouseMove(0, 0, X, Y);
                // The handler only reads its arguments.
                EXPECT_TRUE(std::memcmp(&X, &x, sizeof x) == 0 &&
                            std::memcmp(&Y, &y, sizeof y) == 0);
                ASSERT_TRUE(ValidAfterEvents(s.form));
                // The pace stays a number the count can take: unchanged, or
                // a finite float product.
                EXPECT_TRUE(std::isfinite(s.form.k)) << s.form.k;
                if (mode == 0 &&
                    !std::isfinite(static_cast<double>(x) * 10.0 * static_cast<double>(y))) {
                    EXPECT_EQ(s.form.k, k_before);
                }
                s.form.Tick();
                ASSERT_TRUE(ValidAfterTick(s.form, s.platform));
                EXPECT_EQ(s.platform.LastPause(), CountIterations(s.form.k));
                EXPECT_GE(s.platform.LastPause(), 0);
            }
        }
    }
}

// Random input of every kind but the two that end the program.
class RandomInput {
public:
    explicit RandomInput(std::uint32_t seed) : random_(seed) {}

    void FireSome(Form1& form)
    {
        const int events = Uniform(0, 6);
        for (int e = 0; e < events; ++e) {
            switch (Uniform(0, 2)) {
            case 0: {
                std::int16_t key = Key();
                form.Picture1_KeyPress(key);
                break;
            }
            case 1: {
                float X = Position(14.8828f);
                float Y = Position(29.84375f);
                form.Picture1_MouseMove(static_cast<std::int16_t>(Uniform(0, 7)),
                                        static_cast<std::int16_t>(Uniform(0, 7)), X, Y);
                break;
            }
            default: form.Picture1_Click();
            }
        }
    }

private:
    int Uniform(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::int16_t Key()
    {
        static constexpr char kTyped[] = "-+,/* .";
        if (Uniform(0, 1) == 0) return kTyped[Uniform(0, 6)];
        std::int16_t code = 27;
        while (code == 27)
            code = static_cast<std::int16_t>(static_cast<std::uint16_t>(Uniform(0, 0xFFFF)));
        return code;
    }

    float Position(float extent)
    {
        static constexpr float kOdd[] = {FLT_MAX, -FLT_MAX, kInf, -kInf, kNaN, -0.0f, 1e30f};
        if (Uniform(0, 9) == 0) return kOdd[Uniform(0, 6)];
        // Mostly over the picture, sometimes well outside (a held button).
        return std::uniform_real_distribution<float>(-extent, 2 * extent)(random_);
    }

    std::mt19937 random_;
};

TEST(BadInput, RandomEventsBetweenTicksKeepTheInvariants)
{
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Started s;
        RandomInput input(seed);
        for (int tick = 0; tick < 20000; ++tick) {
            s.form.Tick();
            ASSERT_TRUE(ValidAfterTick(s.form, s.platform)) << "tick " << tick;
            ASSERT_EQ(s.platform.LastPause(), CountIterations(s.form.k));
            input.FireSome(s.form);
            ASSERT_TRUE(ValidAfterEvents(s.form)) << "tick " << tick;
        }
    }
}

TEST(BadInput, RandomEventsWhileLoadingLeaveTheStartState)
{
    for (std::uint32_t seed : {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u}) {
        SCOPED_TRACE(seed);
        ScriptedPlatform platform;
        Form1 form(platform);
        RandomInput input(seed);
        platform.Attach(form);
        platform.EveryPass([&](Form1& loading) { input.FireSome(loading); });
        form.StartUp();
        EXPECT_EQ(platform.passes(), 23);
        EXPECT_EQ(platform.LastShown(), 0);
        EXPECT_EQ(form.n, 1);
        EXPECT_EQ(form.k, 1000000);
        EXPECT_EQ(form.l, 0);
        EXPECT_EQ(form.m, 0);
        EXPECT_EQ(form.mm, 0);
        ASSERT_TRUE(ValidAfterEvents(form));
    }
}

}  // namespace
}  // namespace flatfour::reliability
