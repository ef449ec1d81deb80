// Decoding the 24 frames: the program's own decoding path against the floor
// that libjpeg-turbo itself sets, a plain tjDecompress2 loop on one thread
// into one reused buffer, for the same 24 embedded files. Both sides run
// alternately in the same process, so that a busy machine slows both alike.
#include <sys/mman.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_stats.h"
#include "frame_set.h"
#include "frame_table.h"

using namespace flatfour;
using namespace flatfour::bench;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRepetitions = 41;

void Check(int status, tjhandle handle)
{
    if (status != 0) {
        std::fprintf(stderr, "decode failed: %s\n", tjGetErrorStr2(handle));
        std::exit(1);
    }
}

// The floor: one handle, one buffer, nothing but the decoding itself.
double DecodeAllFloor(tjhandle handle, std::vector<unsigned char>& buffer)
{
    const Clock::time_point start = Clock::now();
    for (int f = 1; f <= 24; ++f) {
        const auto jpeg = FrameJpeg(f);
        Check(tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                            buffer.data(), kWidth, 0, kHeight, TJPF_BGRX, 0),
              handle);
    }
    return MicrosecondsSince(start) / 1000;
}

// The floor again, but into 24 buffers that are all kept, as a viewer must:
// the difference is the price of first touching 72 MiB of fresh memory.
// `huge` asks for one arena of 2 MiB pages instead of 4 KiB ones.
double DecodeAllKept(tjhandle handle, bool huge)
{
    const std::size_t frame = std::size_t{kWidth} * kHeight * 4;
    const std::size_t total = 24 * frame;
    const Clock::time_point start = Clock::now();
    void* arena = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (arena == MAP_FAILED) std::exit(1);
    madvise(arena, total, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    auto* out = static_cast<unsigned char*>(arena);
    for (int f = 1; f <= 24; ++f) {
        const auto jpeg = FrameJpeg(f);
        Check(tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                            out + static_cast<std::size_t>(f - 1) * frame, kWidth, 0, kHeight,
                            TJPF_BGRX, 0),
              handle);
    }
    const double ms = MicrosecondsSince(start) / 1000;
    munmap(arena, total);
    return ms;
}

// The program's own path: a fresh frame table asked for every frame, as
// start-up does, each picture in memory of its own that it keeps.
double DecodeAllProgram()
{
    const Clock::time_point start = Clock::now();
    {
        FrameTable table;
        for (int f = 1; f <= 24; ++f) table.Frame(f);
        const double ms = MicrosecondsSince(start) / 1000;
        return ms;  // before the table's memory goes back
    }
}

}  // namespace

int main()
{
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> buffer(std::size_t{kWidth} * kHeight * 4);
    DecodeAllFloor(handle, buffer);  // warm up

    DecodeAllProgram();

    std::vector<double> floor, program, kept, kept_huge;
    for (int r = 0; r < kRepetitions; ++r) {
        floor.push_back(DecodeAllFloor(handle, buffer));
        program.push_back(DecodeAllProgram());
        kept.push_back(DecodeAllKept(handle, false));
        kept_huge.push_back(DecodeAllKept(handle, true));
    }
    tjDestroy(handle);

    const Summary p = Summarise(program);
    const Summary f = Summarise(floor);
    PrintRow("decode 24 frames, flatfour's frame table", p, "ms",
             Format("ratio to floor %.2f; target <= 1.15: ", p.median / f.median) +
                 Verdict(p.median <= 1.15 * f.median));
    PrintRow("decode 24 frames, tjDecompress2 floor", f, "ms", "1 thread, one reused buffer");
    const Summary k = Summarise(kept);
    PrintRow("decode 24 frames, floor into 24 kept buffers", k, "ms",
             Format("ratio to floor %.2f (fresh 4 KiB pages)", k.median / f.median));
    const Summary h = Summarise(kept_huge);
    PrintRow("decode 24 frames, floor into a 2 MiB-page arena", h, "ms",
             Format("ratio to floor %.2f", h.median / f.median));
}
