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

}  // namespace
}  // namespace flatfour
