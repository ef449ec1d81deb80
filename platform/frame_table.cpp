#include "frame_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include <turbojpeg.h>

#include "frame_set.h"
#include "geometry.h"

namespace flatfour {

DecodedPicture::DecodedPicture(int width, int height, std::shared_ptr<const std::uint8_t[]> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels))
{
}

std::uint32_t DecodedPicture::At(int x, int y) const
{
    const std::uint8_t* p = pixels_.get() +
                            static_cast<std::size_t>(y) * static_cast<std::size_t>(Pitch()) +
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
    throw std::runtime_error(std::string("JPEG ") + step + " failed: " + tjGetErrorStr2(d.handle));
}

struct JpegHeader {
    int width = 0;
    int height = 0;
};

// The size travels as an unsigned long; an empty span may hold no pointer.
const unsigned char* Bytes(std::span<const std::uint8_t> jpeg)
{
    static const unsigned char kNothing = 0;
    return jpeg.empty() ? &kNothing : jpeg.data();
}

// The first step of every decoding.
JpegHeader ReadHeader(const Decompressor& d, std::span<const std::uint8_t> jpeg)
{
    if (d.handle == nullptr) throw std::runtime_error("JPEG decoder unavailable");
    JpegHeader h;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(d.handle, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()),
                            &h.width, &h.height, &subsampling, &colorspace) != 0)
        Fail(d, "header");
    if (h.width <= 0 || h.height <= 0 || h.width > 16384 || h.height > 16384)
        throw std::runtime_error("JPEG picture has an unusable size");
    return h;
}

// Decodes into `pixels`, which holds h.height rows of h.width * 4 bytes.
void DecodeInto(const Decompressor& d, std::span<const std::uint8_t> jpeg, const JpegHeader& h,
                std::uint8_t* pixels)
{
    if (tjDecompress2(d.handle, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()), pixels,
                      h.width, h.width * 4, h.height, TJPF_BGRX, TJFLAG_STOPONWARNING) != 0)
        Fail(d, "decoding");
}

constexpr std::size_t kFrameBytes = std::size_t{kFrameWidth} * kFrameHeight * 4;

}  // namespace

std::shared_ptr<const DecodedPicture> DecodeJpeg(std::span<const std::uint8_t> jpeg)
{
    Decompressor d;
    const JpegHeader h = ReadHeader(d, jpeg);
    std::shared_ptr<std::uint8_t[]> pixels = std::make_shared_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) * 4);
    DecodeInto(d, jpeg, h, pixels.get());
    return std::make_shared<const DecodedPicture>(h.width, h.height, std::move(pixels));
}

// Room for the 24 decoded frames, taken from the system in one piece. On
// some machines, virtual ones above all, the first touch of each fresh page
// costs about as much as decoding into it; so the block starts on a 2 MiB
// boundary and asks for pages of that size, one fault for 512 small ones.
// Where the system offers none, small pages serve as before.
class FrameTable::Memory {
public:
    Memory()
    {
        // Room to round the start up to a large page; the slack goes back.
        void* raw = mmap(nullptr, kBytes + kLargePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
        if (aligned > start) munmap(raw, aligned - start);
        if (start + kLargePage > aligned)
            munmap(reinterpret_cast<void*>(aligned + kBytes), start + kLargePage - aligned);
        base_ = reinterpret_cast<std::uint8_t*>(aligned);
        madvise(base_, kBytes, MADV_HUGEPAGE);
    }
    ~Memory() { munmap(base_, kBytes); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    std::uint8_t* Frame(int f) const
    {
        return base_ + static_cast<std::size_t>(f - 1) * kFrameBytes;
    }

    // Has the system back the pages of frame f before anyone writes them.
    // Their contents do not change, so the decoder may be writing there at
    // the same time. False where the system cannot do it.
    bool Prepare(int f) const { return madvise(Frame(f), kFrameBytes, MADV_POPULATE_WRITE) == 0; }

private:
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;
    // A whole number of large pages.
    static constexpr std::size_t kBytes = kFrameCount * kFrameBytes;
    static_assert(kBytes % kLargePage == 0);
    std::uint8_t* base_ = nullptr;
};

FrameTable::FrameTable() : FrameTable(Source(FrameJpeg)) {}

FrameTable::FrameTable(Source source)
    : source_(std::move(source)), memory_(std::make_shared<Memory>())
{
}

std::shared_ptr<const DecodedPicture> FrameTable::Frame(int f)
{
    if (f < 1 || f > kFrameCount) throw std::out_of_range("no frame " + std::to_string(f));
    auto& slot = frames_[static_cast<std::size_t>(f - 1)];
    if (slot) return slot;

    // Even in large pages, the first touch of memory that the system has
    // not used lately can cost more than the decoding. The first frame is
    // wanted alone and at once; the others come as a run, so from the second
    // on, another thread readies the memory of the frames ahead of the
    // decoder. It owns a share of the memory, so it may outlive the table.
    const bool first =
        std::none_of(frames_.begin(), frames_.end(), [](const auto& p) { return p; });
    if (!first && !preparing_.joinable()) {
        preparing_ = std::jthread([memory = memory_, f](std::stop_token stop) {
            for (int i = 0; i < kFrameCount && !stop.stop_requested(); ++i) {
                if (!memory->Prepare((f - 1 + i) % kFrameCount + 1)) break;
            }
        });
    }

    const std::span<const std::uint8_t> jpeg = source_(f);
    Decompressor d;
    try {
        const JpegHeader h = ReadHeader(d, jpeg);
        if (h.width != kFrameWidth || h.height != kFrameHeight) {
            throw std::runtime_error("it is " + std::to_string(h.width) + " x " +
                                     std::to_string(h.height) + ", not 1024 x 768");
        }
        DecodeInto(d, jpeg, h, memory_->Frame(f));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("frame " + std::to_string(f) + " does not decode: " + e.what());
    }
    slot = std::make_shared<const DecodedPicture>(
        kFrameWidth, kFrameHeight,
        std::shared_ptr<const std::uint8_t[]>(memory_, memory_->Frame(f)));
    return slot;
}

bool FrameTable::IsDecoded(int f) const
{
    return f >= 1 && f <= kFrameCount && frames_[static_cast<std::size_t>(f - 1)] != nullptr;
}

}  // namespace flatfour
