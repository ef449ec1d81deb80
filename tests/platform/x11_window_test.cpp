// The choices made for X without a display: which visual the window is drawn
// in, and which screen a display name asks for.
#include <gtest/gtest.h>

#include <vector>

#include "x11_window.h"

namespace flatfour {
namespace {

// Builds an offer with the TrueColor flag set; the fields are id, that flag, depth, then the red,
// green and blue masks.
constexpr VisualOffer TrueColour(unsigned long id, int depth, unsigned long r, unsigned long g,
                                 unsigned long b)
{
    return {id, true, depth, r, g, b};
}

// What X servers offer, by the depth of their screen.
const VisualOffer k24 = TrueColour(0x21, 24, 0xFF0000, 0xFF00, 0xFF);
const VisualOffer k32 = TrueColour(0x4F5, 32, 0xFF0000, 0xFF00, 0xFF);
const VisualOffer k30 = TrueColour(0x22, 30, 0x3FF00000, 0xFFC00, 0x3FF);
const VisualOffer k16 = TrueColour(0x23, 16, 0xF800, 0x7E0, 0x1F);
const VisualOffer k15 = TrueColour(0x24, 15, 0x7C00, 0x3E0, 0x1F);
const VisualOffer k8TrueColour = TrueColour(0x25, 8, 0x7, 0x38, 0xC0);
// A palette visual: TrueColor is false and there are no masks.
const VisualOffer k8Palette{0x26, false, 8, 0, 0, 0};
// The same masks as k24 but with TrueColor false, so it can only be refused on its class.
const VisualOffer k24DirectColour{0x27, false, 24, 0xFF0000, 0xFF00, 0xFF};

struct VisualCase {
    const char* screen;
    std::vector<VisualOffer> offers;
    std::optional<unsigned long> chosen;
};

TEST(DrawableVisual, TakesTheBestVisualThePicturesCanBeDrawnIn)
{
    // The cases fix the choice: 24 bits beats 32 whatever the order, 32 is taken when the screen
    // offers only 30 and 32, 15 and 16 bits pass, 24 beats 16, and 8-bit, non-TrueColor and
    // 30-bit-only screens give nullopt.
    const VisualCase cases[] = {
        {"24 bits", {k24, k32}, 0x21},
        {"24 bits, the composited visual listed first", {k32, k24}, 0x21},
        {"30 bits: the 8-bit visual for translucent windows", {k30, k30, k32}, 0x4F5},
        {"16 bits", {k16}, 0x23},
        {"15 bits", {k15}, 0x24},
        {"16 bits with a 24-bit visual too", {k16, k24}, 0x21},
        {"8 bits: palette and 2-3-3 colour only", {k8Palette, k8TrueColour}, std::nullopt},
        {"a colour map to load is no TrueColor", {k24DirectColour}, std::nullopt},
        {"10 bits a colour only", {k30}, std::nullopt},
        {"nothing offered", {}, std::nullopt},
    };
    for (const VisualCase& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(DrawableVisual(c.offers), c.chosen);
    }
}

TEST(ScreenNamed, ReadsTheScreenOfADisplayName)
{
    // The screen is the number after the dot that follows the display number. A missing dot, a
    // non-number or an empty part gives 0, and the colons of a bracketed IPv6 host do not count.
    const std::pair<const char*, int> cases[] = {
        {":0", 0}, {":1.1", 1},      {":12.3", 3}, {"host:0.2", 2}, {"host.example:1", 0},
        {"", 0},   {"[::1]:0.1", 1}, {":1.x", 0},  {":1.", 0},      {"/tmp/.X11-unix/X0", 0},
    };
    for (const auto& [name, screen] : cases) EXPECT_EQ(ScreenNamed(name), screen) << name;
}

}  // namespace
}  // namespace flatfour
