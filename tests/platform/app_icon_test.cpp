#include <gtest/gtest.h>

#include "app_icon.h"

namespace flatfour {
namespace {

TEST(AppIcon, BothSizesAreWindowsOnAClearGround)
{
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint32_t> icon = AppIcon(size);
        ASSERT_EQ(icon.size(), static_cast<std::size_t>(size * size));
        auto at = [&](int x, int y) { return icon[static_cast<std::size_t>(y * size + x)]; };
        EXPECT_EQ(at(0, 0) >> 24, 0u);  // clear corners
        EXPECT_EQ(at(size - 1, size - 1) >> 24, 0u);
        EXPECT_EQ(at(size / 2, size / 2), 0xFFFFFFFFu);  // an opaque white client area
        // A title bar: a row of a colour that is neither the client's nor clear.
        bool title = false;
        for (int y = 0; y < size / 2; ++y)
            title |= at(size / 2, y) >> 24 == 0xFF && at(size / 2, y) != 0xFFFFFFFFu &&
                     at(size / 2, y) != 0xFF000000u;
        EXPECT_TRUE(title);
    }
}

// The two-colour icon is the colour one seen in black and white: the same
// outline, a dark title bar over a light client area, clear around.
TEST(AppIcon, TheTwoColourIconFollowsTheColourOne)
{
    const int size = 32;
    const std::vector<std::uint32_t> colour = AppIcon(size);
    const TwoColourIcon icon = AppIconTwoColour(size);
    ASSERT_EQ(icon.dark.size(), static_cast<std::size_t>(size * size / 8));
    ASSERT_EQ(icon.opaque.size(), icon.dark.size());
    int dark = 0;
    int light = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = colour[static_cast<std::size_t>(y * size + x)];
            EXPECT_EQ(icon.Opaque(x, y), (c >> 24) != 0) << x << "," << y;
            if (!icon.Opaque(x, y)) {
                EXPECT_FALSE(icon.Dark(x, y)) << x << "," << y;
                continue;
            }
            icon.Dark(x, y) ? ++dark : ++light;
            if (c == 0xFF000000u) {
                EXPECT_TRUE(icon.Dark(x, y)) << "outline " << x << "," << y;
            }
            if (c == 0xFFFFFFFFu) {
                EXPECT_FALSE(icon.Dark(x, y)) << "client " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(icon.Dark(size / 2, 6));          // the title bar
    EXPECT_FALSE(icon.Dark(size / 2, size / 2));  // the client area
    EXPECT_GT(dark, 100);
    EXPECT_GT(light, 300);
}

}  // namespace
}  // namespace flatfour
