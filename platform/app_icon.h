// The window's icon, drawn in code: a generic application window.
#pragma once

#include <cstdint>
#include <vector>

namespace flatfour {

// A size x size icon, row by row, each pixel 0xAARRGGBB; transparent around
// the window's outline. Meant for 16 and 32.
std::vector<std::uint32_t> AppIcon(int size);

}  // namespace flatfour
