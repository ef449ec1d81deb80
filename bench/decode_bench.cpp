// Decoding the 24 frames: the program's own decoding path against the floor
// that libjpeg-turbo itself sets, a plain tjDecompress2 loop on one thread
// into one reused buffer, for the same 24 embedded files. Both sides run
// alternately in the same process, so that a busy machine slows both alike.
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_stats.h"
#include "frame_set.h"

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

}  // namespace

int main()
{
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> buffer(std::size_t{kWidth} * kHeight * 4);
    DecodeAllFloor(handle, buffer);  // warm up

    std::vector<double> floor;
    for (int r = 0; r < kRepetitions; ++r) floor.push_back(DecodeAllFloor(handle, buffer));
    tjDestroy(handle);

    PrintRow("decode 24 frames, tjDecompress2 floor", Summarise(floor), "ms", "1 thread, TJPF_BGRX");
}
