#include "x_probe.h"

#include "frame_table.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace flatfour::bench {

namespace {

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
    return 0;
}

}  // namespace

Image DecodeJpegFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    const std::vector<std::uint8_t> jpeg{std::istreambuf_iterator<char>(in), {}};
    // Decoded exactly as the viewer decodes its frames.
    const auto picture = DecodeJpeg(jpeg);
    const std::uint8_t* pixels = picture->Pixels();
    const auto bytes =
        static_cast<std::size_t>(picture->Pitch()) * static_cast<std::size_t>(picture->Height());
    return Image{picture->Width(), picture->Height(),
                 std::vector<std::uint8_t>(pixels, pixels + bytes)};
}

XProbe::XProbe(const Image& picture, int visible_width, int visible_height)
    : display_(XOpenDisplay(nullptr)),
      picture_(picture),
      visible_width_(visible_width),
      visible_height_(visible_height)
{
    if (display_ == nullptr) throw std::runtime_error("cannot open the display");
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
                    const std::size_t at =
                        static_cast<std::size_t>(((y + r) * picture.width + x + c) * 4);
                    const double v = picture.bgrx[at] + picture.bgrx[at + 1] + picture.bgrx[at + 2];
                    sum += v;
                    squares += v * v;
                }
            }
            const double count = kPatchWidth * kPatchHeight;
            scored.push_back({squares / count - (sum / count) * (sum / count), {x, y}});
        }
    }
    std::sort(scored.begin(), scored.end(),
              [](const Scored& a, const Scored& b) { return a.score > b.score; });
    for (const Scored& s : scored) {
        if (static_cast<int>(patches_.size()) == kPatchCount) break;
        patches_.push_back(s.patch);
    }
}

XProbe::~XProbe()
{
    XCloseDisplay(display_);
}

void XProbe::Collect(Window window, std::vector<Window>& out)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) == 0) continue;
        if (a.map_state != IsViewable || a.c_class != InputOutput) continue;
        if (a.width >= visible_width_ && a.height >= visible_height_) out.push_back(children[i]);
        Collect(children[i], out);
    }
    if (children != nullptr) XFree(children);
}

bool XProbe::Matches(Window window, int x, int y, const Patch& patch)
{
    XImage* image = XGetImage(display_, window, x + patch.x, y + patch.y, kPatchWidth, kPatchHeight,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    double difference = 0;
    for (int r = 0; r < kPatchHeight; ++r) {
        for (int c = 0; c < kPatchWidth; ++c) {
            const unsigned long pixel = XGetPixel(image, c, r);
            const std::size_t at =
                static_cast<std::size_t>(((patch.y + r) * picture_.width + patch.x + c) * 4);
            difference += std::abs(static_cast<int>(pixel & 0xff) - picture_.bgrx[at]) +
                          std::abs(static_cast<int>((pixel >> 8) & 0xff) - picture_.bgrx[at + 1]) +
                          std::abs(static_cast<int>((pixel >> 16) & 0xff) - picture_.bgrx[at + 2]);
        }
    }
    XDestroyImage(image);
    return difference / (kPatchWidth * kPatchHeight * 3) <= kTolerance;
}

std::optional<Sighting> XProbe::Find(const std::vector<std::pair<int, int>>& offsets)
{
    std::vector<Window> candidates;
    Collect(DefaultRootWindow(display_), candidates);
    for (Window w : candidates) {
        for (const auto& [x, y] : offsets) {
            const Sighting s{w, x, y};
            if (StillShows(s)) return s;
        }
    }
    return std::nullopt;
}

bool XProbe::StillShows(const Sighting& where)
{
    for (const Patch& p : patches_) {
        if (!Matches(where.window, where.x, where.y, p)) return false;
    }
    return true;
}

std::uint64_t XProbe::Checksum(const Sighting& where)
{
    XImage* image =
        XGetImage(display_, where.window, where.x, where.y, static_cast<unsigned>(visible_width_),
                  static_cast<unsigned>(visible_height_), AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line * image->height);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<std::uint8_t>(image->data[i]);
        hash *= 1099511628211ull;
    }
    XDestroyImage(image);
    return hash;
}

}  // namespace flatfour::bench
