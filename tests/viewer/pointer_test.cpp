// Pointer movement: the pace set from the position in normal mode, the step
// commands by height in hand-turn mode, and positions no real pointer over
// the picture gives.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "form1.h"
#include "pacing.h"
#include "scripted_platform.h"

namespace flatfour::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The visible bottom-right corner and middle of the picture, in its own scale.
constexpr float kRightX = 14.868f;
constexpr float kBottomY = 28.6328125f;  // row 733
constexpr float kMiddleX = 7.441401f;    // column 507
constexpr float kMiddleY = 14.3359375f;  // row 367

constexpr double kUnchanged = -12345.0;  // k before the movement, where it must stay

struct PaceCase {
    const char* what;
    float x, y;
    double k;          // exactly, or kUnchanged
    double tolerance;  // 0: exact
    std::int64_t iterations;
};

TEST(Pointer, NormalModeSetsThePaceFromThePosition)
{
    const PaceCase cases[] = {
        {"top-left corner", 0.0f, 0.0f, 0.0, 0, 1},
        {"left edge, bottom", 0.0f, kBottomY, 0.0, 0, 1},
        {"top edge, right", kRightX, 0.0f, 0.0, 0, 1},
        {"bottom-right visible corner", kRightX, kBottomY, 4257.2, 0.1, 4258},
        {"middle", kMiddleX, kMiddleY, 1066.8, 0.05, 1067},
        {"bottom-right of the whole area", 14.882802f, 29.84375f, 4441.6, 0.05, 4442},
        {"one step in", 0.1f, 0.1f, 0.1, 1e-6, 1},
        // Outside the picture, with a button held.
        {"left of the picture", -1.0f, 5.0f, -50.0, 0, 0},
        {"above the picture", 3.0f, -2.0f, -60.0, 0, 0},
        {"above and left", -2.0f, -3.0f, 60.0, 0, 61},
        {"far below and right", 100.0f, 200.0f, 200000.0, 0, 200001},
        {"negative zero", -0.0f, 5.0f, 0.0, 0, 1},
        // A single rounding of the exact product; rounding 10 x X first gives
        // 0x1.ffd158p+11 here (column 1013, row 705).
        {"single rounding", 0x1.dbc7aep+3f, 0x1.b8ap+4f, 0x1.ffd15ap+11, 0, 4095},
        // Exact products halfway between two floats round to the even one.
        {"tie rounded down to even", 0.5f, 1.0f + 0x1p-22f, 5.0 + 0x1p-20, 0, 6},
        {"tie rounded up to even", 0.5f, 1.0f + 0x1.8p-21f, 5.0 + 0x1p-18, 0, 6},
        // Just past FLT_MAX, but nearer to it than to the next power of two.
        {"rounds down to FLT_MAX", FLT_MAX, 0.1f, static_cast<double>(FLT_MAX), 0,
         std::numeric_limits<std::int64_t>::max()},
        // A product that is not a finite float leaves the pace as it was.
        {"overflow, nearer to 2^128", 0x1.fffffap+127f, 0x1.99999ep-4f, kUnchanged, 0, 0},
        {"overflow", FLT_MAX, 1.0f, kUnchanged, 0, 0},
        {"overflow, negative", -FLT_MAX, 1.0f, kUnchanged, 0, 0},
        {"overflow of two large factors", 1e30f, 1e20f, kUnchanged, 0, 0},
        {"infinite X", kInf, 1.0f, kUnchanged, 0, 0},
        {"infinite Y, negative", 1.0f, -kInf, kUnchanged, 0, 0},
        {"infinity times zero", kInf, 0.0f, kUnchanged, 0, 0},
        {"not a number", kNaN, 5.0f, kUnchanged, 0, 0},
        {"zero times not a number", 0.0f, kNaN, kUnchanged, 0, 0},
    };
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.Start();
        h.form.k = kUnchanged;
        h.form.n = kStartForwards;
        h.form.yyy = 9.0f;
        SharedState expected = StateOf(h.form);

        Move(c.x, c.y)(h.form);

        const double k = h.form.k;
        if (c.tolerance == 0) {
            EXPECT_EQ(k, c.k);
        } else {
            EXPECT_NEAR(k, c.k, c.tolerance);
        }
        EXPECT_EQ(static_cast<double>(static_cast<float>(k)), k)
            << "k holds a single-precision value";
        expected.k = k;
        EXPECT_EQ(StateOf(h.form), expected) << "normal mode stores nothing but k";
        if (c.k != kUnchanged) {
            EXPECT_EQ(CountIterations(k), c.iterations);
        }
        EXPECT_TRUE(h.platform.calls().empty());
    }
}

TEST(Pointer, ButtonAndShiftStatesMakeNoDifference)
{
    for (const std::int16_t nm : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(::testing::Message() << "nm " << nm);
        Harness plain;
        Harness held;
        for (Harness* h : {&plain, &held}) {
            h->Start();
            h->form.nm = nm;
            h->form.yyy = 9.0f;
        }
        Move(4.0f, 6.0f)(plain.form);
        Move(4.0f, 6.0f, 1, 7)(held.form);
        EXPECT_EQ(StateOf(held.form), StateOf(plain.form));
    }
}

struct HandTurnCase {
    const char* what;
    float yyy_before;
    float x, y;
    std::int16_t command;
};

TEST(Pointer, HandTurnModeStepsByHeightAgainstTheLastHandTurnMovement)
{
    const HandTurnCase cases[] = {
        {"level", 10.0f, 3.0f, 10.0f, kStepForwards},
        {"down", 10.0f, 3.0f, 12.0f, kStepForwards},
        {"up", 10.0f, 3.0f, 8.0f, kStepBack},
        {"up by the least amount", 10.0f, 3.0f, std::nextafter(10.0f, 0.0f), kStepBack},
        {"never set, on the top edge", 0.0f, 3.0f, 0.0f, kStepForwards},
        {"never set, anywhere over the picture", 0.0f, 3.0f, 20.0f, kStepForwards},
        {"never set, above the picture", 0.0f, 3.0f, -1.0f, kStepBack},
        {"negative zero is level with zero", 0.0f, 3.0f, -0.0f, kStepForwards},
        {"X is never read", 10.0f, kNaN, 10.0f, 2},
        {"X is never read, infinite", 10.0f, -kInf, 11.0f, 2},
    };
    for (const HandTurnCase& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.Start();
        h.form.nm = 1;
        h.form.yyy = c.yyy_before;
        h.form.n = kStartForwards;
        h.form.m = 1;
        h.form.n1 = kStartBackwards;
        SharedState expected = StateOf(h.form);
        expected.k = 20000.0;
        expected.n = c.command;
        expected.yyy = c.y;

        Move(c.x, c.y)(h.form);
        EXPECT_EQ(StateOf(h.form), expected);
        EXPECT_TRUE(h.platform.calls().empty());
    }
}

TEST(Pointer, HandTurnHeightCarriesAcrossSpellsAndIgnoresNormalMovements)
{
    Harness h;
    h.Start();
    h.form.l = 10;
    h.platform.NextPass({Click(), Move(3.0f, 20.0f)});  // spell ends low
    EXPECT_EQ(h.TickMove(), +1);
    EXPECT_EQ(h.TickMove(), +1);  // the first movement's step
    h.platform.NextPass({Click(), Move(3.0f, 5.0f), Click(), Move(3.0f, 15.0f)});
    EXPECT_EQ(h.TickMove(), 0);
    // The new spell's first movement went down, but stays above 20.
    EXPECT_EQ(h.form.yyy, 15.0f);
    EXPECT_EQ(h.TickMove(), -1);
}

TEST(Pointer, OfTwoHandTurnMovementsInOnePassTheLastDirectionIsTaken)
{
    Harness h;
    h.Start();
    h.form.l = 10;
    h.form.n = kStopped;
    h.form.nm = 1;
    h.form.yyy = 10.0f;
    h.platform.NextPass({Move(3.0f, 14.0f), Move(3.0f, 12.0f)});
    EXPECT_EQ(h.TickMove(), 0);
    EXPECT_EQ(h.TickMove(), -1);  // 12 is above 14, though below 10
    EXPECT_EQ(h.TickMove(), 0);
}

TEST(Pointer, OfSeveralNormalMovementsInOnePassTheLastPaceIsUsedFromTheNextCount)
{
    Harness h;
    h.Start();
    h.platform.NextPass({Move(kRightX, kBottomY), Move(1.0f, 2.0f)});
    h.form.Tick();
    h.form.Tick();
    EXPECT_EQ(h.platform.Pauses(), (std::vector<std::int64_t>{1000001, 21}));
}

}  // namespace
}  // namespace flatfour::testing
