// The decoded frame pictures: each frame of the compiled-in set is decoded
// once, on its first request, and kept for the program's lifetime.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "platform.h"

namespace flatfour {

// A decoded picture: rows of 32-bit pixels, bytes B, G, R, X in memory
// (SDL_PIXELFORMAT_XRGB8888 on a little-endian machine).
class DecodedPicture final : public Picture {
public:
    // `pixels` holds height rows of width * 4 bytes; the picture shares
    // in its ownership.
    DecodedPicture(int width, int height, std::shared_ptr<const std::uint8_t[]> pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return width_ * 4; }
    const std::uint8_t* Pixels() const { return pixels_.get(); }

    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t At(int x, int y) const;

private:
    int width_;
    int height_;
    std::shared_ptr<const std::uint8_t[]> pixels_;
};

// Decodes a JPEG file. Anything short of a clean decode, a warning about
// damaged data included, is an error (std::runtime_error).
std::shared_ptr<const DecodedPicture> DecodeJpeg(std::span<const std::uint8_t> jpeg);

class FrameTable {
public:
    // Where the stored JPEG file of frame f comes from.
    using Source = std::function<std::span<const std::uint8_t>(int f)>;

    // The compiled-in frame set.
    FrameTable();
    explicit FrameTable(Source source);

    // Frame f (1 ... 24), decoded on the first request. The first request
    // after another frame has been decoded starts a thread that readies the
    // memory of the frames still to come, ahead of the decoder; it ends when
    // it is through or when the table goes. Throws std::out_of_range for
    // another f, std::runtime_error when the frame does not decode to a
    // 1024 x 768 picture.
    std::shared_ptr<const DecodedPicture> Frame(int f);

    bool IsDecoded(int f) const;

private:
    class Memory;

    Source source_;
    std::array<std::shared_ptr<const DecodedPicture>, kFrameCount> frames_;
    // One block for all the pictures, in frame order; each picture and the
    // thread below hold a share of it.
    std::shared_ptr<Memory> memory_;
    // Readies the block's pages for the decoder; see Frame().
    std::jthread preparing_;
};

}  // namespace flatfour
