// The 24 frame pictures, compiled into the program: baseline JPEG files of
// 1024 x 768 pixels, frame 1 ... 24 in play order.
#pragma once

#include <cstdint>
#include <span>

namespace flatfour {

// The stored JPEG file of frame `f`, f = 1 ... 24. Any other f is an error
// (std::out_of_range).
std::span<const std::uint8_t> FrameJpeg(int f);

}  // namespace flatfour
