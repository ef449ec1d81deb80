// The viewer seen from outside, on a private X desktop of its own (Xvfb and
// icewm): how soon its first frame is on screen, against feh showing the same
// picture and against the floor viewer beside this file, with the page faults
// each has taken by then; and what it costs the machine while it plays and
// while it stands still.
//
//   bench_window first-frame FLATFOUR FRAME01.JPG RUNS FLOOR-VIEWER
//   bench_window running FLATFOUR FRAME01.JPG RUNS
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "page_faults.h"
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

// Viewers' start-ups as seen from outside: milliseconds from starting one
// to its picture on screen, and the page faults it had taken by then.
struct StartUps {
    std::vector<double> ms, minor, major;

    std::string Faults() const
    {
        return Format("page faults %.0f minor, %.0f major", Summarise(minor).median,
                      Summarise(major).median);
    }
};

void TimeToPicture(XSession& session, XProbe& probe, const std::vector<std::string>& args,
                   StartUps* into = nullptr)
{
    const Clock::time_point start = Clock::now();
    const auto process = session.Launch(args, "viewer");
    const bool seen = PollUntil([&] { return probe.Find(kOffsets).has_value(); }, 15s, 500us);
    const double ms = MicrosecondsSince(start) / 1000;
    const PageFaults faults = ProcessPageFaults(process->Pid());
    process->Stop(3000ms);
    // Wait for the window to go, so the next run starts on an empty screen.
    PollUntil([&] { return !probe.Find(kOffsets).has_value(); }, 5s, 5ms);
    if (!seen) {
        std::fprintf(stderr, "%s never showed the picture\n", args[0].c_str());
        std::exit(1);
    }
    if (into != nullptr) {
        into->ms.push_back(ms);
        into->minor.push_back(faults.minor);
        into->major.push_back(faults.major);
    }
}

int FirstFrame(const std::string& flatfour, const std::string& frame01, int runs,
               const std::string& floor_viewer)
{
    XSession session;
    const Image picture = flatfour::e2e::DecodeJpegFile(frame01);
    XProbe probe(session.Display(), picture, kVisibleWidth, kVisibleHeight);
    if (probe.Find(kOffsets)) {
        std::fprintf(stderr, "the picture is on screen before anything started\n");
        return 1;
    }
    const std::vector<std::vector<std::string>> viewers = {
        {flatfour}, {"feh", "--no-menus", frame01}, {floor_viewer, frame01}};
    for (const auto& viewer : viewers) TimeToPicture(session, probe, viewer);  // warm the caches
    std::vector<StartUps> seen(viewers.size());
    for (int r = 0; r < runs; ++r) {
        for (std::size_t v = 0; v < viewers.size(); ++v)
            TimeToPicture(session, probe, viewers[v], &seen[v]);
    }
    const Summary ours = Summarise(seen[0].ms);
    const Summary feh = Summarise(seen[1].ms);
    const Summary floor = Summarise(seen[2].ms);
    PrintRow("first frame on screen, flatfour", ours, "ms",
             Format("ratio to feh %.2f; target <= 1: ", ours.median / feh.median) +
                 Verdict(ours.median <= feh.median) +
                 Format("; ratio to floor %.2f, aim <= 1.5: ", ours.median / floor.median) +
                 Verdict(ours.median <= 1.5 * floor.median) + "; " + seen[0].Faults());
    PrintRow("first frame on screen, feh frame01.jpg", feh, "ms", seen[1].Faults());
    PrintRow("first frame on screen, floor viewer", floor, "ms",
             "Xlib + MIT-SHM + TurboJPEG; " + seen[2].Faults());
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
    if (args.size() >= 5 && args[0] == "first-frame")
        return FirstFrame(args[1], args[2], std::atoi(args[3].c_str()), args[4]);
    if (args.size() >= 4 && args[0] == "running")
        return Running(args[1], args[2], std::atoi(args[3].c_str()));
    std::fprintf(stderr,
                 "usage: bench_window first-frame FLATFOUR FRAME01.JPG RUNS FLOOR-VIEWER\n"
                 "       bench_window running FLATFOUR FRAME01.JPG RUNS\n");
    return 2;
}
