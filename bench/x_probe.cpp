/*
 * Finds a known picture on a live X display by comparing a few small patches of it with what
 * windows show. The constructor scores grid patches of the picture by contrast and keeps the
 * busiest. Find walks the window tree through Collect for viewable windows at least as large as
 * the visible area, then tries each offset on each window. A window and offset count as a sighting
 * when every kept patch matches within tolerance. Checksum hashes the whole visible area so a
 * caller can tell whether the picture moves.
 */
#include "x_probe.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

namespace flatfour::bench {

namespace {

// Patches tile the visible area from its top left. For 1014 x 734 that gives 21 columns and 61
// rows, so 1281 candidates, of which four are kept.
constexpr int kPatchWidth = 48;
constexpr int kPatchHeight = 12;
constexpr int kPatchCount = 4;
// Mean absolute difference per channel that still counts as the same picture:
// another decoder may round its colour conversion differently.
constexpr double kTolerance = 6.0;

// Windows come and go while we look; an error about one that just vanished
// is expected and harmless.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Returning 0 lets Xlib carry on, where its default handler would end the process.
    return 0;
}

// Sums the absolute differences of the three low bytes and ignores the top byte. For example,
// 0x102030 against 0x0F2234 gives 1 + 2 + 4 = 7.
int Difference(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        sum +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

}  // namespace

XProbe::XProbe(const std::string& display, const Image& picture, int visible_width,
               int visible_height)
    : display_(e2e::OpenDisplay(display)),
      picture_(picture),
      visible_width_(visible_width),
      visible_height_(visible_height)
{
    XSetErrorHandler(IgnoreErrors);

    // Score every patch on a grid by its contrast; keep the busiest ones
    // that do not overlap.
    struct Scored {
        double score;
        Patch patch;
    };
    std::vector<Scored> scored;
    for (int y = 0; y + kPatchHeight <= visible_height; y += kPatchHeight) {
        for (int x = 0; x + kPatchWidth <= visible_width; x += kPatchWidth) {
            double sum = 0, squares = 0;
            for (int r = 0; r < kPatchHeight; ++r) {
                for (int c = 0; c < kPatchWidth; ++c) {
                    const std::uint32_t p = picture.At(x + c, y + r);
                    // Scores each patch by the variance of the channel sum v (0 to 765), computed
                    // as mean of squares minus squared mean. A flat patch scores 0.
                    const double v = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
                    sum += v;
                    squares += v * v;
                }
            }
            const double count = kPatchWidth * kPatchHeight;
            scored.push_back({squares / count - (sum / count) * (sum / count), {x, y}});
        }
    }
    // std::sort is not stable, so which of several equally scored patches is kept is unspecified.
    std::sort(scored.begin(), scored.end(),
              [](const Scored& a, const Scored& b) { return a.score > b.score; });
    for (const Scored& s : scored) {
        if (static_cast<int>(patches_.size()) == kPatchCount) break;
        patches_.push_back(s.patch);
    }
}

void XProbe::Collect(unsigned long window, std::vector<unsigned long>& out)
{
    ::Display* d = display_.get();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished fails here and is skipped along with its subtree.
    if (XQueryTree(d, window, &root, &parent, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) == 0) continue;
        // Unmapped and InputOnly windows are skipped, and so are their children.
        if (a.map_state != IsViewable || a.c_class != InputOutput) continue;
        // Parents are listed before their children, and large enough ones at every depth are
        // included.
        if (a.width >= visible_width_ && a.height >= visible_height_) out.push_back(children[i]);
        Collect(children[i], out);
    }
    if (children != nullptr) XFree(children);
}

bool XProbe::Matches(const Sighting& where, const Patch& patch)
{
    const std::optional<Image> seen = e2e::ReadArea(display_.get(), where.window, where.x + patch.x,
                                                    where.y + patch.y, kPatchWidth, kPatchHeight);
    if (!seen) return false;
    double difference = 0;
    for (int r = 0; r < kPatchHeight; ++r) {
        for (int c = 0; c < kPatchWidth; ++c)
            difference += Difference(seen->At(c, r), picture_.At(patch.x + c, patch.y + r));
    }
    // With 1728 channel samples per patch, a total difference up to 10368 still matches.
    return difference / (kPatchWidth * kPatchHeight * 3) <= kTolerance;
}

std::optional<Sighting> XProbe::Find(const std::vector<std::pair<int, int>>& offsets)
{
    std::vector<unsigned long> candidates;
    Collect(DefaultRootWindow(display_.get()), candidates);
    for (unsigned long w : candidates) {
        for (const auto& [x, y] : offsets) {
            const Sighting s{w, x, y};
            // The first candidate and offset that match win, in tree order.
            if (StillShows(s)) return s;
        }
    }
    return std::nullopt;
}

bool XProbe::StillShows(const Sighting& where)
{
    for (const Patch& p : patches_) {
        if (!Matches(where, p)) return false;
    }
    return true;
}

std::uint64_t XProbe::Checksum(const Sighting& where)
{
    const std::optional<Image> seen = e2e::ReadArea(display_.get(), where.window, where.x, where.y,
                                                    visible_width_, visible_height_);
    // An unreadable area hashes to 0.
    if (!seen) return 0;
    // Each step mixes in a whole 32-bit pixel rather than one byte.
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (std::uint32_t p : seen->pixels) {
        hash ^= p;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace flatfour::bench
