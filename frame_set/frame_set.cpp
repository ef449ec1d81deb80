/*
 * Returns each frame's bytes as the span between a pair of pointers in a linked-in table.
 */
#include "frame_set.h"

#include <stdexcept>
#include <string>

extern "C" const std::uint8_t* const flatfour_frame_bounds[];

namespace flatfour {

std::span<const std::uint8_t> FrameJpeg(int f)
{
    if (f < 1 || f > 24) throw std::out_of_range("no frame " + std::to_string(f));
    // Frame 3 takes entries 4 and 5.
    const auto i = static_cast<std::size_t>(2 * (f - 1));
    return {flatfour_frame_bounds[i], flatfour_frame_bounds[i + 1]};
}

}  // namespace flatfour
