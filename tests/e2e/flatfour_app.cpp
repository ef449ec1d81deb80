#include "flatfour_app.h"

#include <array>
#include <stdexcept>

#include "frame_table.h"
#include "geometry.h"

namespace flatfour::e2e {

namespace {

const std::array<std::shared_ptr<const DecodedPicture>, kFrameCount>& Frames()
{
    static const auto frames = [] {
        FrameTable table;
        std::array<std::shared_ptr<const DecodedPicture>, kFrameCount> all;
        for (int f = 1; f <= kFrameCount; ++f)
            all[static_cast<std::size_t>(f - 1)] = table.Frame(f);
        return all;
    }();
    return frames;
}

bool Matches(const Image& client, const DecodedPicture& frame)
{
    const int rows = std::min(kClientHeight, client.height) - kBorder;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kInnerWidth; ++x) {
            if (client.At(x + kBorder, y + kBorder) != frame.At(x, y)) return false;
        }
    }
    return true;
}

}  // namespace

int MatchFrame(const Image& client)
{
    if (client.width != kClientWidth || client.height != kClientHeight) return 0;
    for (int f = 1; f <= kFrameCount; ++f) {
        if (Matches(client, *Frames()[static_cast<std::size_t>(f - 1)])) return f;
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

int FrameStep(int a, int b)
{
    const int d = ((b - a) % kFrameCount + kFrameCount) % kFrameCount;
    return d <= kFrameCount / 2 ? d : d - kFrameCount;
}

Flatfour::Flatfour(XSession& session) : session_(session)
{
    Frames();  // decoded before the clock starts
    process_ = session_.Launch({FLATFOUR_EXE}, "flatfour");
    const std::string id = session_.FindWindow(process_->Pid());
    if (id.empty())
        throw std::runtime_error("flatfour showed no window; stderr: " + process_->Stderr());
    window_ = std::make_unique<AppWindow>(session_, id);
    if (!PollUntil([&] { return ShownFrame() != 0; }, milliseconds(10000)))
        throw std::runtime_error("flatfour shows no frame");
}

int Flatfour::ShownFrame()
{
    return MatchFrame(window_->Grab());
}

bool Flatfour::WaitForFrame(int f, milliseconds timeout)
{
    return PollUntil([&] { return ShownFrame() == f; }, timeout, milliseconds(5));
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
        timeout, milliseconds(10));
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
        timeout, milliseconds(1));
    return seen;
}

bool Flatfour::WaitForRunning(int direction, milliseconds timeout)
{
    // A slow grab may miss a frame, so a step of two counts as well.
    constexpr std::size_t kChanges = 4;
    std::vector<int> seen;
    return PollUntil(
        [&] {
            const int now = ShownFrame();
            if (now == 0 || (!seen.empty() && seen.back() == now)) return false;
            seen.push_back(now);
            if (seen.size() <= kChanges) return false;
            for (std::size_t i = seen.size() - kChanges; i < seen.size(); ++i) {
                const int step = FrameStep(seen[i - 1], seen[i]) * direction;
                if (step < 1 || step > 2) return false;
            }
            return true;
        },
        timeout, milliseconds(1));
}

std::optional<ExitStatus> Flatfour::WaitExit(milliseconds timeout)
{
    return process_->Wait(timeout);
}

}  // namespace flatfour::e2e
