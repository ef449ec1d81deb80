// The one picture type of the tests and benchmarks: what a window shows,
// grabbed off the screen, and a frame picture decoded from its file, so
// that the two compare pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flatfour::e2e {

// A 24-bit picture, each pixel 0x00RRGGBB, row by row. In memory a pixel is
// B, G, R, 0: the layout of a 32-bit X image and of the program's decoded
// frames on this machine.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    const std::uint32_t* Row(int y) const
    {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    // Whether the `width` x `height` area at (x, y) equals the area of
    // `other` at (other_x, other_y). Both areas must lie inside.
    bool SameArea(int x, int y, const Image& other, int other_x, int other_y, int area_width,
                  int area_height) const;
    bool WritePpm(const std::string& path) const;  // for looking at a failure
};

// Decodes a JPEG file; throws std::runtime_error when it does not decode.
Image DecodeJpegFile(const std::string& path);

}  // namespace flatfour::e2e
