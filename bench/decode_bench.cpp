// Decoding the 24 frames: the program's own decoding path against the floor
// that libjpeg-turbo itself sets, a plain tjDecompress2 loop on one thread
// into one reused buffer, for the same 24 embedded files. Both sides run
// alternately in the same process, so that a busy machine slows both alike.
// Page faults stand beside the times: where the first touch of fresh memory
// is dear, they are most of the difference.
//
//   bench_decode                  the table of figures
//   bench_decode once             (internal) one fresh table in this process
#include <sys/mman.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "frame_set.h"
#include "frame_table.h"
#include "page_faults.h"

using namespace flatfour;
using namespace flatfour::bench;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRepetitions = 41;
// The system hands memory that has lain unused this long back to the
// machine below it, where there is one; a fresh process then pays for
// every first touch in full.
constexpr auto kIdle = std::chrono::seconds(3);
constexpr int kIdleRuns = 5;

void Check(int status, tjhandle handle)
{
    if (status != 0) {
        std::fprintf(stderr, "decode failed: %s\n", tjGetErrorStr2(handle));
        std::exit(1);
    }
}

// One way of decoding the 24 frames, measured: milliseconds and the page
// faults taken meanwhile.
struct Samples {
    std::vector<double> ms, minor, major;

    template <typename Decode>
    void Take(Decode decode)
    {
        const PageFaults before = OwnPageFaults();
        const double t = decode();
        const PageFaults faults = OwnPageFaults() - before;
        ms.push_back(t);
        minor.push_back(faults.minor);
        major.push_back(faults.major);
    }

    std::string Faults() const
    {
        return Format("page faults %.0f minor, %.0f major", Summarise(minor).median,
                      Summarise(major).median);
    }
};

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
    const std::size_t large = std::size_t{2} << 20;
    const Clock::time_point start = Clock::now();
    void* arena =
        mmap(nullptr, total + large, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (arena == MAP_FAILED) std::exit(1);
    auto* out = reinterpret_cast<unsigned char*>(
        (reinterpret_cast<std::uintptr_t>(arena) + large - 1) & ~(large - 1));
    madvise(out, total, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    for (int f = 1; f <= 24; ++f) {
        const auto jpeg = FrameJpeg(f);
        Check(tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                            out + static_cast<std::size_t>(f - 1) * frame, kWidth, 0, kHeight,
                            TJPF_BGRX, 0),
              handle);
    }
    const double ms = MicrosecondsSince(start) / 1000;
    munmap(arena, total + large);
    return ms;
}

// The program's own path: a fresh frame table asked for every frame, as
// start-up does, each picture kept.
double DecodeAllProgram()
{
    const Clock::time_point start = Clock::now();
    FrameTable table;
    for (int f = 1; f <= 24; ++f) table.Frame(f);
    return MicrosecondsSince(start) / 1000;  // before the table's memory goes back
}

// The program's path in a process of its own started after the machine
// has been idle, as a user starts the viewer; prints ms, minor, major.
int Once()
{
    const PageFaults before = OwnPageFaults();
    const double ms = DecodeAllProgram();
    const PageFaults faults = OwnPageFaults() - before;
    std::printf("%f %f %f\n", ms, faults.minor, faults.major);
    return 0;
}

bool RunOnceAfterIdle(Samples& samples)
{
    std::this_thread::sleep_for(kIdle);
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "bench_decode", "once", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char text[256] = {};
    const ssize_t got = read(out[0], text, sizeof text - 1);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = 0, minor = 0, major = 0;
    if (got <= 0 || status != 0 || std::sscanf(text, "%lf %lf %lf", &ms, &minor, &major) != 3)
        return false;
    samples.ms.push_back(ms);
    samples.minor.push_back(minor);
    samples.major.push_back(major);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "once") == 0) return Once();

    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> buffer(std::size_t{kWidth} * kHeight * 4);
    DecodeAllFloor(handle, buffer);  // warm up

    DecodeAllProgram();

    Samples floor, program, kept, kept_huge;
    for (int r = 0; r < kRepetitions; ++r) {
        floor.Take([&] { return DecodeAllFloor(handle, buffer); });
        program.Take(DecodeAllProgram);
        kept.Take([&] { return DecodeAllKept(handle, false); });
        kept_huge.Take([&] { return DecodeAllKept(handle, true); });
    }
    tjDestroy(handle);

    const Summary p = Summarise(program.ms);
    const Summary f = Summarise(floor.ms);
    PrintRow("decode 24 frames, flatfour's frame table", p, "ms",
             Format("ratio to floor %.2f; target <= 1.15: ", p.median / f.median) +
                 Verdict(p.median <= 1.15 * f.median) + "; " + program.Faults());
    PrintRow("decode 24 frames, tjDecompress2 floor", f, "ms",
             "1 thread, one reused buffer; " + floor.Faults());
    const Summary k = Summarise(kept.ms);
    PrintRow("decode 24 frames, floor into 24 kept buffers", k, "ms",
             Format("ratio to floor %.2f (4 KiB pages); ", k.median / f.median) + kept.Faults());
    const Summary h = Summarise(kept_huge.ms);
    PrintRow("decode 24 frames, floor into a 2 MiB-page arena", h, "ms",
             Format("ratio to floor %.2f; ", h.median / f.median) + kept_huge.Faults());

    Samples idle;
    for (int r = 0; r < kIdleRuns; ++r) {
        if (!RunOnceAfterIdle(idle)) {
            std::fprintf(stderr, "the frame table failed in a process of its own\n");
            return 1;
        }
    }
    const Summary i = Summarise(idle.ms);
    PrintRow("decode 24 frames, frame table, new process", i, "ms",
             Format("after %.0f s idle; ratio to floor %.2f; ", static_cast<double>(kIdle.count()),
                    i.median / f.median) +
                 idle.Faults());
}
