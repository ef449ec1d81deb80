// The viewer seen from outside under a running X server (DISPLAY): how soon
// its first frame is on screen, against feh showing the same picture, and
// what it costs the machine while it plays and while it stands still.
//
//   bench_window first-frame FLATFOUR FRAME01.JPG RUNS
//   bench_window running FLATFOUR FRAME01.JPG RUNS [XVFB-PID]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_stats.h"
#include "x_probe.h"

extern char** environ;

using namespace flatfour::bench;
using namespace std::chrono_literals;

namespace {

constexpr int kVisibleWidth = 1014;  // what the viewer's picture area shows
constexpr int kVisibleHeight = 734;

pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Run(const std::vector<std::string>& args)
{
    const pid_t pid = Spawn(args);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + 3s;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(2ms);
    }
}

// Processor time of every thread of `pid` so far, in nanoseconds.
double CpuNanoseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            double on_cpu = 0;
            if (in >> on_cpu) total += on_cpu;
        }
        closedir(dir);
    }
    return total;
}

double StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1);
    }
    return -1;
}

template <typename Condition>
bool PollUntil(Condition condition, std::chrono::milliseconds limit,
               std::chrono::microseconds interval = 1000us)
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

const std::vector<std::pair<int, int>> kOffsets = {{2, 2}, {0, 0}};

// Milliseconds from starting `args` to `probe` finding the picture on screen.
double TimeToPicture(XProbe& probe, const std::vector<std::string>& args)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(args);
    const bool seen = PollUntil([&] { return probe.Find(kOffsets).has_value(); }, 15s, 500us);
    const double ms = MicrosecondsSince(start) / 1000;
    Stop(pid);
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
    const Image picture = DecodeJpegFile(frame01);
    XProbe probe(picture, kVisibleWidth, kVisibleHeight);
    if (probe.Find(kOffsets)) {
        std::fprintf(stderr, "the picture is on screen before anything started\n");
        return 1;
    }
    const std::vector<std::string> feh = {"feh", "--no-menus", frame01};
    TimeToPicture(probe, {flatfour});  // warm the file cache for both
    TimeToPicture(probe, feh);
    std::vector<double> ours, theirs;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(TimeToPicture(probe, {flatfour}));
        theirs.push_back(TimeToPicture(probe, feh));
    }
    const Summary a = Summarise(ours);
    const Summary b = Summarise(theirs);
    PrintRow("first frame on screen, flatfour", a, "ms",
             Format("ratio to feh %.2f; target <= 1: ", a.median / b.median) +
                 Verdict(a.median <= b.median));
    PrintRow("first frame on screen, feh frame01.jpg", b, "ms");
    return 0;
}

int Running(const std::string& flatfour, const std::string& frame01, int runs, pid_t xvfb)
{
    const Image picture = DecodeJpegFile(frame01);
    XProbe probe(picture, kVisibleWidth, kVisibleHeight);
    constexpr auto kWindow = 4s;
    std::vector<double> peak, playing, standing, server_playing;
    for (int r = 0; r < runs; ++r) {
        const pid_t pid = Spawn({flatfour});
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

        double cpu = CpuNanoseconds(pid);
        double server = xvfb > 0 ? CpuNanoseconds(xvfb) : 0;
        Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(kWindow);
        double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        playing.push_back(100 * (CpuNanoseconds(pid) - cpu) / wall);
        if (xvfb > 0) server_playing.push_back(100 * (CpuNanoseconds(xvfb) - server) / wall);

        // "/" steps back and stops; confirm the picture holds still.
        Run({"xdotool", "windowfocus", "--sync", std::to_string(seen->window), "key", "slash"});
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
        cpu = CpuNanoseconds(pid);
        start = Clock::now();
        std::this_thread::sleep_for(kWindow);
        wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        standing.push_back(100 * (CpuNanoseconds(pid) - cpu) / wall);

        peak.push_back(StatusKiB(pid, "VmHWM") / 1024);
        Stop(pid);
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
    if (xvfb > 0)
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
        return Running(args[1], args[2], std::atoi(args[3].c_str()),
                       args.size() >= 5 ? std::atoi(args[4].c_str()) : 0);
    std::fprintf(stderr,
                 "usage: bench_window first-frame FLATFOUR FRAME01.JPG RUNS\n"
                 "       bench_window running FLATFOUR FRAME01.JPG RUNS [XVFB-PID]\n");
    return 2;
}
