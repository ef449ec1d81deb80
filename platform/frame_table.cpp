#include "frame_table.h"

#include <stdexcept>
#include <string>

#include <turbojpeg.h>

#include "frame_set.h"
#include "geometry.h"

namespace flatfour {

DecodedPicture::DecodedPicture(int width, int height, std::unique_ptr<std::uint8_t[]> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels))
{
}

std::uint32_t DecodedPicture::At(int x, int y) const
{
    const std::uint8_t* p =
        pixels_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Pitch()) +
        static_cast<std::size_t>(x) * 4;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

namespace {

struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor()
    {
        if (handle != nullptr) tjDestroy(handle);
    }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

[[noreturn]] void Fail(const Decompressor& d, const char* step)
{
    throw std::runtime_error(std::string("JPEG ") + step + " failed: " +
                             tjGetErrorStr2(d.handle));
}

}  // namespace

std::shared_ptr<const DecodedPicture> DecodeJpeg(std::span<const std::uint8_t> jpeg)
{
    Decompressor d;
    if (d.handle == nullptr) throw std::runtime_error("JPEG decoder unavailable");
    // The size travels as an unsigned long; an empty span may hold no pointer.
    static const unsigned char kNothing = 0;
    const unsigned char* data = jpeg.empty() ? &kNothing : jpeg.data();
    const auto size = static_cast<unsigned long>(jpeg.size());

    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(d.handle, data, size, &width, &height, &subsampling, &colorspace) != 0)
        Fail(d, "header");
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw std::runtime_error("JPEG picture has an unusable size");

    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    if (tjDecompress2(d.handle, data, size, pixels.get(), width, width * 4, height, TJPF_BGRX,
                      TJFLAG_STOPONWARNING) != 0)
        Fail(d, "decoding");
    return std::make_shared<const DecodedPicture>(width, height, std::move(pixels));
}

FrameTable::FrameTable() : FrameTable(Source(FrameJpeg)) {}

FrameTable::FrameTable(Source source) : source_(std::move(source)) {}

std::shared_ptr<const DecodedPicture> FrameTable::Frame(int f)
{
    if (f < 1 || f > kFrameCount) throw std::out_of_range("no frame " + std::to_string(f));
    auto& slot = frames_[static_cast<std::size_t>(f - 1)];
    if (slot) return slot;

    std::shared_ptr<const DecodedPicture> picture;
    try {
        picture = DecodeJpeg(source_(f));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("frame " + std::to_string(f) + " does not decode: " + e.what());
    }
    if (picture->Width() != kFrameWidth || picture->Height() != kFrameHeight) {
        throw std::runtime_error("frame " + std::to_string(f) + " is " +
                                 std::to_string(picture->Width()) + " x " +
                                 std::to_string(picture->Height()) + ", not 1024 x 768");
    }
    slot = std::move(picture);
    return slot;
}

bool FrameTable::IsDecoded(int f) const
{
    return f >= 1 && f <= kFrameCount && frames_[static_cast<std::size_t>(f - 1)] != nullptr;
}

}  // namespace flatfour
