// The viewer seen from outside, on a private X desktop of its own (Xvfb and
// icewm): how soon its first frame is on screen, against feh showing the same
// picture, and what it costs the machine while it plays and while it stands
// still.
//
//   bench_window first-frame FLATFOUR FRAME01.JPG RUNS
//   bench_window running FLATFOUR FRAME01.JPG RUNS
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "x_probe.h"
#include "x_session.h"

using namespace flatfour::bench;
using namespace std::chrono_literals;
using flatfour::e2e::PeakResidentKiB;
using flatfour::e2e::PollUntil;
using flatfour::e2e::Process;
using flatfour::e2e::ProcessorNanoseconds;
using flatfour::e2e::XSession;

namespace {

constexpr int kVisibleWidth = 1014;  // what the viewer's picture area shows
constexpr int kVisibleHeight = 734;

const std::vector<std::pair<int, int>> kOffsets = {{2, 2}, {0, 0}};

// Milliseconds from starting `args` to `probe` finding the picture on screen.
double TimeToPicture(XSession& session, XProbe& probe, const std::vector<std::string>& args)
{
    const Clock::time_point start = Clock::now();
    const auto process = session.Launch(args, "viewer");
    const bool seen = PollUntil([&] { return probe.Find(kOffsets).has_value(); }, 15s, 500us);
    const double ms = MicrosecondsSince(start) / 1000;
    process->Stop(3000ms);
    // Wait for the window to go, so the next run starts on an empty screen.
    PollUntil([&] { return !probe.Find(kOffsets).has_value(); }, 5s, 5ms);
    if (!seen) {
        std::fprintf(stderr, "%s never showed the picture\n", args[0].c_str());
        std::exit(1);
    }
    return ms;
}

int FirstFrame(const std::string& flatfour, const std::string& frame01, int runs)
{
    XSession session;
    const Image picture = flatfour::e2e::DecodeJpegFile(frame01);
    XProbe probe(session.Display(), picture, kVisibleWidth, kVisibleHeight);
    if (probe.Find(kOffsets)) {
        std::fprintf(stderr, "the picture is on screen before anything started\n");
        return 1;
    }
    const std::vector<std::string> feh = {"feh", "--no-menus", frame01};
    TimeToPicture(session, probe, {flatfour});  // warm the file cache for both
    TimeToPicture(session, probe, feh);
    std::vector<double> ours, theirs;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(TimeToPicture(session, probe, {flatfour}));
        theirs.push_back(TimeToPicture(session, probe, feh));
    }
    const Summary a = Summarise(ours);
    const Summary b = Summarise(theirs);
    PrintRow("first frame on screen, flatfour", a, "ms",
             Format("ratio to feh %.2f; target <= 1: ", a.median / b.median) +
                 Verdict(a.median <= b.median));
    PrintRow("first frame on screen, feh frame01.jpg", b, "ms");
    return 0;
}

int Running(const std::string& flatfour, const std::string& frame01, int runs)
{
    XSession session;
    const pid_t xvfb = session.ServerPid();
    const Image picture = flatfour::e2e::DecodeJpegFile(frame01);
    XProbe probe(session.Display(), picture, kVisibleWidth, kVisibleHeight);
    constexpr auto kWindow = 4s;
    std::vector<double> peak, playing, standing, server_playing;
    for (int r = 0; r < runs; ++r) {
        const auto process = session.Launch({flatfour}, "flatfour");
        const pid_t pid = process->Pid();
        std::optional<Sighting> seen;
        if (!PollUntil([&] { return (seen = probe.Find(kOffsets)).has_value(); }, 15s)) {
            std::fprintf(stderr, "flatfour never showed its first frame\n");
            return 1;
        }
        // Play starts once every frame is loaded: the picture moves on.
        if (!PollUntil([&] { return !probe.StillShows(*seen); }, 15s)) {
            std::fprintf(stderr, "flatfour never started playing\n");
            return 1;
        }
        std::this_thread::sleep_for(500ms);

        double cpu = ProcessorNanoseconds(pid);
        double server = ProcessorNanoseconds(xvfb);
        Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(kWindow);
        double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        playing.push_back(100 * (ProcessorNanoseconds(pid) - cpu) / wall);
        server_playing.push_back(100 * (ProcessorNanoseconds(xvfb) - server) / wall);

        // "/" steps back and stops; confirm the picture holds still.
        session.Run(
            {"xdotool", "windowfocus", "--sync", std::to_string(seen->window), "key", "slash"});
        if (!PollUntil(
                [&] {
                    const std::uint64_t a = probe.Checksum(*seen);
                    std::this_thread::sleep_for(300ms);
                    return a == probe.Checksum(*seen);
                },
                5s)) {
            std::fprintf(stderr, "flatfour did not stop on \"/\"\n");
            return 1;
        }
        cpu = ProcessorNanoseconds(pid);
        start = Clock::now();
        std::this_thread::sleep_for(kWindow);
        wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        standing.push_back(100 * (ProcessorNanoseconds(pid) - cpu) / wall);

        peak.push_back(static_cast<double>(PeakResidentKiB(pid)) / 1024);
        process->Stop(3000ms);
        PollUntil([&] { return !probe.Find(kOffsets).has_value(); }, 5s, 5ms);
    }
    const double decoded = 24.0 * 1024 * 768 * 4 / (1024 * 1024);
    const Summary p = Summarise(peak);
    PrintRow("peak resident memory (VmHWM)", p, "MiB",
             Format("decoded frames %.1f MiB; target <= %.1f: ", decoded, decoded + 25) +
                 Verdict(p.median <= decoded + 25));
    const Summary c = Summarise(playing);
    PrintRow("processor, playing at the start pace", c, "%core",
             "target < 15: " + Verdict(c.median < 15));
    PrintRow("processor, standing still", Summarise(standing), "%core");
    PrintRow("processor of Xvfb, flatfour playing", Summarise(server_playing), "%core");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "first-frame")
        return FirstFrame(args[1], args[2], std::atoi(args[3].c_str()));
    if (args.size() >= 4 && args[0] == "running")
        return Running(args[1], args[2], std::atoi(args[3].c_str()));
    std::fprintf(stderr,
                 "usage: bench_window first-frame FLATFOUR FRAME01.JPG RUNS\n"
                 "       bench_window running FLATFOUR FRAME01.JPG RUNS\n");
    return 2;
}
