// The window's icon, drawn in code: a generic application window.
#pragma once

#include <cstdint>
#include <vector>

namespace flatfour {

// A size x size icon, row by row, each pixel 0xAARRGGBB; transparent around
// the window's outline. Meant for 16 and 32.
std::vector<std::uint32_t> AppIcon(int size);

// The same icon in two colours, for desktops that show only those: one bit a
// pixel, rows of whole bytes, the lowest bit leftmost (the X bitmap layout).
struct TwoColourIcon {
    int size = 0;
    std::vector<unsigned char> dark;    // 1: drawn in the foreground colour
    std::vector<unsigned char> opaque;  // 1: part of the icon, 0: clear
    bool Dark(int x, int y) const { return Bit(dark, x, y); }
    bool Opaque(int x, int y) const { return Bit(opaque, x, y); }

private:
    bool Bit(const std::vector<unsigned char>& bits, int x, int y) const
    {
        const auto row = static_cast<std::size_t>((size + 7) / 8);
        return (bits[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x / 8)] >>
                (x % 8)) &
               1;
    }
};
TwoColourIcon AppIconTwoColour(int size);

}  // namespace flatfour
