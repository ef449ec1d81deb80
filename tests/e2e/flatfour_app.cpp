#include "flatfour_app.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include "geometry.h"
#include "platform.h"

namespace flatfour::e2e {

namespace {

// The frame pictures, decoded from the same files that the program embeds
// (but not by its decoder), before any clock starts.
const std::array<Image, kFrameCount>& Frames()
{
    static const auto frames = [] {
        std::array<Image, kFrameCount> all;
        for (int f = 1; f <= kFrameCount; ++f) {
            char name[16];
            std::snprintf(name, sizeof name, "/frame%02d.jpg", f);
            Image& frame = all[static_cast<std::size_t>(f - 1)];
            frame = DecodeJpegFile(FLATFOUR_FRAME_DIR + std::string(name));
            if (frame.width != kFrameWidth || frame.height != kFrameHeight)
                throw std::runtime_error(std::string(name) + " is not a whole frame");
        }
        return all;
    }();
    return frames;
}

// The pause between two looks at the screen: short enough to see every frame
// at the start pace, long enough that several sessions side by side do not
// keep the machine busy with looking (a look takes a few milliseconds of
// the X server's time).
constexpr milliseconds kLookInterval{15};

}  // namespace

int FrameAfter(int f, int steps)
{
    return ((f - 1 + steps) % kFrameCount + kFrameCount) % kFrameCount + 1;
}

int FrameStep(int a, int b)
{
    const int half = kFrameCount / 2;
    return ((b - a) % kFrameCount + kFrameCount + half) % kFrameCount - half;
}

int MatchFrame(const Image& client)
{
    if (client.width != kClientWidth || client.height != kClientHeight) return 0;
    const int rows = kClientHeight - kBorder;  // the picture reaches below the client area
    for (int f = 1; f <= kFrameCount; ++f) {
        if (client.SameArea(kBorder, kBorder, Frames()[static_cast<std::size_t>(f - 1)], 0, 0,
                            kInnerWidth, rows))
            return f;
    }
    return 0;
}

bool SunkenEdge(const Image& c)
{
    auto luma = [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    const int right = c.width - 1;
    for (int y = 2; y < c.height; ++y) {
        // Left: outer and inner dark; right: both lighter than any left one.
        const std::uint32_t a = c.At(0, y), b = c.At(1, y), d = c.At(right - 1, y),
                            e = c.At(right, y);
        if (luma(a) >= luma(d) || luma(b) >= luma(d) || luma(d) > luma(e)) return false;
        if (a != c.At(0, 2) || b != c.At(1, 2) || d != c.At(right - 1, 2) || e != c.At(right, 2))
            return false;
    }
    for (int x = 2; x < c.width - 2; ++x) {
        if (c.At(x, 0) != c.At(0, 2) || c.At(x, 1) != c.At(1, 2)) return false;
    }
    return true;
}

bool RunningJudge::See(const Sighting& now)
{
    constexpr int kChanges = 4;
    // A frame may reach the screen late, after the server has been busy,
    // with the next one on time; and the tick of a start command moves two
    // frames at once.
    constexpr milliseconds kLateShowing{200};
    constexpr int kStartTick = 1;
    if (now.frame == 0) return false;
    if (!last_ || now.frame == last_->frame) {
        last_ = now;
        return false;
    }
    // Between the last sighting of the old frame and the first of the new
    // one, the engine can have moved this far at most.
    const auto frames = (now.end - last_->begin + kLateShowing) / frame_time_;
    const int most = static_cast<int>(frames) + 1 + kStartTick;
    const int step = FrameStep(last_->frame, now.frame) * direction_;
    last_ = now;
    if (most >= kFrameCount / 2) {
        changes_ = 0;  // so long a gap leaves the direction open
        return false;
    }
    changes_ = step >= 1 && step <= most ? changes_ + 1 : 0;
    return changes_ >= kChanges;
}

Flatfour::Flatfour(XSession& session) : session_(session)
{
    Frames();  // decoded before the clock starts
    process_ = session_.Launch({FLATFOUR_EXE}, "flatfour");
    const std::string id = session_.FindWindow(process_->Pid());
    if (id.empty())
        throw std::runtime_error("flatfour showed no window; stderr: " + process_->Stderr());
    window_ = std::make_unique<AppWindow>(session_, id);
    if (!PollUntil([&] { return ShownFrame() != 0; }, milliseconds(10000), kLookInterval))
        throw std::runtime_error("flatfour shows no frame");
}

int Flatfour::ShownFrame()
{
    return MatchFrame(window_->Grab());
}

bool Flatfour::WaitForFrame(int f, milliseconds timeout)
{
    return PollUntil([&] { return ShownFrame() == f; }, timeout, kLookInterval);
}

int Flatfour::WaitForStill(milliseconds still, milliseconds timeout)
{
    int frame = 0;
    Clock::time_point since = Clock::now();
    const bool settled = PollUntil(
        [&] {
            const int now = ShownFrame();
            if (now != frame || now == 0) {
                frame = now;
                since = Clock::now();
                return false;
            }
            return Clock::now() - since >= still;
        },
        timeout, kLookInterval);
    return settled ? frame : 0;
}

std::vector<int> Flatfour::WatchFrames(std::size_t count, milliseconds timeout)
{
    std::vector<int> seen;
    PollUntil(
        [&] {
            const int now = ShownFrame();
            if (now != 0 && (seen.empty() || seen.back() != now)) seen.push_back(now);
            return seen.size() >= count;
        },
        timeout, kLookInterval);
    return seen;
}

bool Flatfour::WaitForRunning(int direction, milliseconds timeout, milliseconds frame_time)
{
    RunningJudge judge(direction, frame_time);
    return PollUntil(
        [&] {
            const Clock::time_point begin = Clock::now();
            const int frame = ShownFrame();
            return judge.See({begin, Clock::now(), frame});
        },
        timeout, kLookInterval);
}

std::optional<ExitStatus> Flatfour::WaitExit(milliseconds timeout)
{
    return process_->Wait(timeout);
}

}  // namespace flatfour::e2e
