/*
 * Checks PictureScale, which maps a client pixel to picture coordinates. The cases make x = w·(cx
 * − 2)/1014 and y = 29.84375·(cy − 2)/764, so pixel (2, 2) is the origin, and points outside the
 * window give negative or out-of-range values rather than being clamped.
 */
#include <gtest/gtest.h>

#include "pointer_scale.h"

namespace flatfour {
namespace {

struct ScaleCase {
    const char* where;
    int client_x, client_y;
    double x, y;
};

TEST(PointerScale, CornersEdgesAndBeyond)
{
    const double w = 14.882802;
    const ScaleCase cases[] = {
        {"inner top-left pixel", 2, 2, 0.0, 0.0},
        {"lowest, rightmost visible pixel", 1015, 735, w * 1013 / 1014, 28.6328125},
        {"outer border corner", 0, 0, -w * 2 / 1014, -29.84375 * 2 / 764},
        {"inner area's last row, below the window", 2, 765, 0.0, 29.84375 * 763 / 764},
        {"far outside, a button held", -300, 2000, -w * 302 / 1014, 29.84375 * 1998 / 764},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.where);
        const ScalePoint p = PictureScale(c.client_x, c.client_y);
        EXPECT_FLOAT_EQ(p.x, static_cast<float>(c.x));
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(c.y));
    }
    const ScalePoint corner = PictureScale(1015, 735);
    EXPECT_NEAR(corner.x, 14.868, 0.0005);
    // Row 735 gives 29.84375·733/764 = 733·5/128 = 28.6328125, which a float holds exactly.
    EXPECT_EQ(corner.y, 28.6328125f);  // exact: the row scale is 5/128
}

TEST(PointerScale, GrowsRightAndDownByWholePixels)
{
    // Samples every 97th column; i % 734 keeps the row within 0 to 733, so row + 1 stays within
    // 734. x must grow with each pixel, while y ignores the column.
    for (int i = 2; i < 1015; i += 97) {
        EXPECT_LT(PictureScale(i, 100).x, PictureScale(i + 1, 100).x);
        EXPECT_LT(PictureScale(100, i % 734).y, PictureScale(100, i % 734 + 1).y);
        EXPECT_EQ(PictureScale(i, 100).y, PictureScale(i + 1, 100).y);
    }
}

}  // namespace
}  // namespace flatfour
