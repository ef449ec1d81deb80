#include "app_icon.h"

namespace flatfour {

namespace {
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kOutline = 0xFF000000;
constexpr std::uint32_t kTitle = 0xFF000080;   // navy title bar
constexpr std::uint32_t kButton = 0xFFC0C0C0;  // the little title-bar boxes
constexpr std::uint32_t kFrame = 0xFFC0C0C0;   // window frame
constexpr std::uint32_t kClient = 0xFFFFFFFF;  // white client area
constexpr std::uint32_t kShadow = 0xFF808080;  // drop shadow, bottom right
}  // namespace

std::vector<std::uint32_t> AppIcon(int size)
{
    const int s = size;
    std::vector<std::uint32_t> icon(static_cast<std::size_t>(s * s), kClear);
    auto put = [&](int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < s && y < s) icon[static_cast<std::size_t>(y * s + x)] = c;
    };
    // The window occupies most of the square, a shadow below and right.
    const int left = s / 16;
    const int top = s / 8;
    const int right = s - 1 - s / 16 - 1;
    const int bottom = s - 1 - s / 8 - 1;
    const int title = top + 1 + (s >= 32 ? 4 : 2);  // first row below the title bar
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            std::uint32_t c = kClient;
            if (x == left || x == right || y == top || y == bottom) {
                c = kOutline;
            } else if (y < title) {
                c = kTitle;
            } else if (x == left + 1 || x == right - 1 || y == bottom - 1 || y == title) {
                c = kFrame;
            }
            put(x, y, c);
        }
    }
    for (int i = left + 1; i <= right + 1; ++i) put(i, bottom + 1, kShadow);
    for (int i = top + 1; i <= bottom + 1; ++i) put(right + 1, i, kShadow);
    // Three small boxes at the title bar's right end, on the larger icon.
    if (s >= 32) {
        for (int b = 0; b < 3; ++b) {
            const int bx = right - 3 - b * 4;
            for (int y = top + 2; y < title - 1; ++y) {
                put(bx, y, kButton);
                put(bx + 1, y, kButton);
                put(bx + 2, y, kButton);
            }
        }
    }
    return icon;
}

TwoColourIcon AppIconTwoColour(int size)
{
    TwoColourIcon icon;
    icon.size = size;
    const auto row = static_cast<std::size_t>((size + 7) / 8);
    icon.dark.assign(row * static_cast<std::size_t>(size), 0);
    icon.opaque.assign(row * static_cast<std::size_t>(size), 0);
    const std::vector<std::uint32_t> colour = AppIcon(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = colour[static_cast<std::size_t>(y * size + x)];
            if (c >> 24 == 0) continue;
            const std::size_t byte =
                static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x / 8);
            const auto bit = static_cast<unsigned char>(1u << (x % 8));
            icon.opaque[byte] |= bit;
            // Outline, title bar and shadow go dark; frame, buttons and the
            // client area stay light, so the outline reads as in colour.
            const std::uint32_t luma =
                (299 * ((c >> 16) & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF)) / 1000;
            if (luma <= 0x80) icon.dark[byte] |= bit;
        }
    }
    return icon;
}

}  // namespace flatfour
