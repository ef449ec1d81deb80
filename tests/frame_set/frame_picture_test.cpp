// What the decoded frames show: where the drawing lies, how the pistons move
// from frame to frame, the stereo pair and the loop.
#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "frame_set.h"

namespace {

constexpr int kW = 1024, kH = 768, kHalf = 512;
// A pixel belongs to the drawing when its brightest channel exceeds this;
// JPEG ringing next to the drawing stays well below it.
constexpr int kInk = 48;
// Away from the drawing the background decodes as black but for ringing.
constexpr int kBlack = 16;

struct Picture {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> peak;  // brightest channel of each pixel
    int At(int x, int y) const
    {
        return peak[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)];
    }
};

const std::vector<Picture>& Frames()
{
    static const std::vector<Picture> frames = [] {
        std::vector<Picture> out(25);
        tjhandle tj = tjInitDecompress();
        for (int f = 1; f <= 24; ++f) {
            const auto jpeg = flatfour::FrameJpeg(f);
            int w = 0, h = 0, sub = 0, cs = 0;
            auto* data = const_cast<unsigned char*>(jpeg.data());
            const auto size = static_cast<unsigned long>(jpeg.size());
            if (tjDecompressHeader3(tj, data, size, &w, &h, &sub, &cs) != 0 || w != kW || h != kH)
                ADD_FAILURE() << "frame " << f << " does not decode as 1024 x 768";
            out[static_cast<std::size_t>(f)].rgb.resize(static_cast<std::size_t>(kW) * kH * 3);
            Picture& p = out[static_cast<std::size_t>(f)];
            tjDecompress2(tj, data, size, p.rgb.data(), kW, 0, kH, TJPF_RGB, TJFLAG_ACCURATEDCT);
            p.peak.resize(static_cast<std::size_t>(kW) * kH);
            for (std::size_t i = 0; i < p.peak.size(); ++i)
                p.peak[i] = std::max({p.rgb[3 * i], p.rgb[3 * i + 1], p.rgb[3 * i + 2]});
        }
        tjDestroy(tj);
        return out;
    }();
    return frames;
}

const Picture& Frame(int f)
{
    return Frames()[static_cast<std::size_t>(f)];
}

struct Box {
    int left = kW, right = -1, top = kH, bottom = -1;
};

// The drawing's bounding box in one half (x0 = 0 or 512).
Box Drawing(const Picture& p, int x0)
{
    Box b;
    for (int y = 0; y < kH; ++y)
        for (int x = x0; x < x0 + kHalf; ++x)
            if (p.At(x, y) > kInk) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Top and foot of the drawing in one half to a fraction of a pixel: where the
// brightest pixel of each row crosses kInk, interpolated between rows.
struct Edges {
    double top, foot;
};
Edges VerticalEdges(const Picture& p, int x0)
{
    std::vector<int> peak(kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = x0; x < x0 + kHalf; ++x)
            peak[static_cast<std::size_t>(y)] =
                std::max(peak[static_cast<std::size_t>(y)], p.At(x, y));
    auto v = [&](int y) { return static_cast<double>(peak[static_cast<std::size_t>(y)]); };
    int t = 1;
    while (t < kH - 1 && v(t) <= kInk) ++t;
    int b = kH - 2;
    while (b > 0 && v(b) <= kInk) --b;
    return {t - 1 + (kInk - v(t - 1)) / (v(t) - v(t - 1)), b + (v(b) - kInk) / (v(b) - v(b + 1))};
}

// Height on the sine between the highest (frame 13) and lowest (frame 1)
// positions: (1 - cos theta) / 2 of the travel below the highest.
double OnSine(double high, double low, int f)
{
    const double theta = 15.0 * (f - 13) * std::numbers::pi / 180.0;
    return high + (low - high) * (1 - std::cos(theta)) / 2;
}

TEST(FramePictures, DrawingStaysInItsColumnsAndRowsOverAllFrames)
{
    Box left, right;
    for (int f = 1; f <= 24; ++f) {
        for (int half = 0; half < 2; ++half) {
            const Box b = Drawing(Frame(f), half * kHalf);
            Box& all = half == 0 ? left : right;
            all.left = std::min(all.left, b.left), all.right = std::max(all.right, b.right);
            all.top = std::min(all.top, b.top), all.bottom = std::max(all.bottom, b.bottom);
        }
    }
    EXPECT_NEAR(left.left, 62, 3);
    EXPECT_NEAR(left.right, 484, 3);
    EXPECT_NEAR(right.left, 546, 3);
    EXPECT_NEAR(right.right, 970, 3);
    for (const Box& b : {left, right}) {
        EXPECT_NEAR(b.top, 73, 3);
        EXPECT_NEAR(b.bottom, 743, 3);
    }
    // Nothing is lost at the window's right edge (columns from 1014 on).
    EXPECT_LT(right.right, 1014);
}

TEST(FramePictures, PistonsTravelAPureSineBetweenTheirEnds)
{
    std::array<Edges, 25> e{};
    for (int f = 1; f <= 24; ++f) e[static_cast<std::size_t>(f)] = VerticalEdges(Frame(f), 0);
    EXPECT_NEAR(e[1].top, 210, 3);
    EXPECT_NEAR(e[13].top, 73, 3);
    EXPECT_NEAR(e[1].foot, 743, 3);
    EXPECT_NEAR(e[13].foot, 618, 3);
    for (int f = 1; f <= 24; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Edges& x = e[static_cast<std::size_t>(f)];
        EXPECT_NEAR(x.top, OnSine(e[13].top, e[1].top, f), 1.5);
        EXPECT_NEAR(x.foot, OnSine(e[13].foot, e[1].foot, f), 1.5);
        // lowest in frame 1, highest in frame 13, the same in f and 26 - f
        EXPECT_LE(e[13].top, x.top);
        EXPECT_GE(e[1].foot, x.foot);
        if (f >= 2 && f <= 12) {
            const Edges& mirror = e[static_cast<std::size_t>(26 - f)];
            EXPECT_NEAR(x.top, mirror.top, 0.5);
            EXPECT_NEAR(x.foot, mirror.foot, 0.5);
            EXPECT_GT(x.top, e[static_cast<std::size_t>(f + 1)].top) << "rising towards frame 13";
        }
    }
}

TEST(FramePictures, OnlyFramesNearTheBottomReachBelowTheWindow)
{
    // The window shows rows 0 ... 733.
    const std::set<int> cut{1, 2, 3, 23, 24};
    for (int f = 1; f <= 24; ++f) {
        const Box b = Drawing(Frame(f), 0);
        EXPECT_EQ(b.bottom > 733, cut.count(f) == 1)
            << "frame " << f << " foot at row " << b.bottom;
    }
}

TEST(FramePictures, BackgroundAndTheBandBetweenTheViewsAreBlack)
{
    for (int f = 1; f <= 24; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Picture& p = Frame(f);
        const Box l = Drawing(p, 0), r = Drawing(p, kHalf);
        EXPECT_GE(r.left - l.right - 1, 60) << "band between the views";
        // Everything more than a JPEG block away from the two drawings.
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Box& b = x < kHalf ? l : r;
                const bool near =
                    x >= b.left - 8 && x <= b.right + 8 && y >= b.top - 8 && y <= b.bottom + 8;
                if (!near) worst = std::max(worst, p.At(x, y));
            }
        EXPECT_LE(worst, kBlack);
    }
}

// Share of the drawn pixels within rows [top, bottom) of the right eye's
// view whose brightest channel is near white.
double HighlightShare(const Picture& p, int top, int bottom)
{
    constexpr int kNearWhite = 235;
    int drawn = 0, bright = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, kH); ++y)
        for (int x = 0; x < kHalf; ++x) {
            drawn += p.At(x, y) > kInk;
            bright += p.At(x, y) >= kNearWhite;
        }
    return drawn == 0 ? 0 : static_cast<double>(bright) / drawn;
}

TEST(FramePictures, EveryFrameShowsHighlights)
{
    for (int f = 1; f <= 24; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Picture& p = Frame(f);
        // Across the whole drawing, and on the two upper pistons, which take
        // up the drawing's first 110 rows: their copper reflects too.
        EXPECT_GE(HighlightShare(p, 0, kH), 0.005);
        const int top = static_cast<int>(VerticalEdges(p, 0).top);
        EXPECT_GE(HighlightShare(p, top, top + 110), 0.01);
    }
}

// Best horizontal match, by the sum of absolute differences, of a small
// patch of the left half in the right half, `dy` rows lower there.
struct Match {
    int disparity = 0;
    double cost = 1e18;
};
Match BestMatch(const Picture& p, int x, int y, int r, int dy)
{
    Match best;
    for (int d = 430; d <= 540 && x + d + r < kW; ++d) {
        double sad = 0;
        for (int v = -r; v <= r; ++v)
            for (int u = -r; u <= r; ++u) {
                const auto a =
                    (static_cast<std::size_t>(y + v) * kW + static_cast<std::size_t>(x + u)) * 3;
                const auto b = (static_cast<std::size_t>(y + v + dy) * kW +
                                static_cast<std::size_t>(x + u + d)) *
                               3;
                for (std::size_t c = 0; c < 3; ++c) sad += std::abs(p.rgb[a + c] - p.rgb[b + c]);
            }
        if (sad < best.cost) best = {d, sad};
    }
    return best;
}

constexpr int kPatch = 4;  // patches of 9 x 9 pixels

// Centres of textured patches of the right eye's view (the left half), well
// inside the drawing; with `acrossRows`, only patches whose detail changes
// more from row to row than from column to column.
std::vector<std::array<int, 2>> TexturedPatches(const Picture& p, bool acrossRows = false)
{
    std::vector<std::array<int, 2>> out;
    for (int y = 60; y < 760; y += 10)
        for (int x = 50; x < 500; x += 10) {
            double sum = 0, sq = 0;
            int ink = 0;
            for (int v = -kPatch; v <= kPatch; ++v)
                for (int u = -kPatch; u <= kPatch; ++u) {
                    const double a = p.At(x + u, y + v);
                    sum += a, sq += a * a, ink += a > kInk;
                }
            const double n = (2 * kPatch + 1) * (2 * kPatch + 1);
            if (ink != static_cast<int>(n) || sq / n - (sum / n) * (sum / n) <= 150) continue;
            if (acrossRows) {
                double gx = 0, gy = 0;
                for (int v = -kPatch; v < kPatch; ++v)
                    for (int u = -kPatch; u < kPatch; ++u) {
                        gx += std::abs(p.At(x + u + 1, y + v) - p.At(x + u, y + v));
                        gy += std::abs(p.At(x + u, y + v + 1) - p.At(x + u, y + v));
                    }
                if (gy < 2 * gx) continue;
            }
            out.push_back({x, y});
        }
    return out;
}

TEST(FrameStereo, PointsLieOnTheSameRowInBothHalves)
{
    for (int f : {1, 13}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Picture& p = Frame(f);
        const Edges l = VerticalEdges(p, 0), r = VerticalEdges(p, kHalf);
        EXPECT_NEAR(l.top, r.top, 0.5);
        EXPECT_NEAR(l.foot, r.foot, 0.5);
        // Patches with detail across the rows match better on their own row
        // than a few rows off; with cameras turned towards each other, or a
        // half shifted, most would not.
        const auto patches = TexturedPatches(p, true);
        ASSERT_GT(patches.size(), 20u);
        int level = 0;
        for (const auto& c : patches) {
            const double same = BestMatch(p, c[0], c[1], kPatch, 0).cost;
            const double off = std::min(BestMatch(p, c[0], c[1], kPatch, -3).cost,
                                        BestMatch(p, c[0], c[1], kPatch, 3).cost);
            level += same < off;
        }
        EXPECT_GE(level, 0.75 * static_cast<double>(patches.size()));
    }
}

// Where the front disc's face centre and the farther lower piston (at the
// bottom of its travel, frame 1) lie in the right eye's view, and how one
// unit along the faces of the disc and the second wheel (x to the right, y
// up, as the layout tool prints them) shows there.
constexpr double kFaceCol = 178.9, kFaceRow = 498.0;
constexpr double kFaceXCol = 45.1, kFaceXRow = 25.3, kFaceYCol = -3.6, kFaceYRow = -69.4;
constexpr double kWheelCol = 116.3, kWheelRow = 331.3;
constexpr double kWheelXCol = 42.0, kWheelXRow = 20.5, kWheelYCol = -4.3, kWheelYRow = -69.1;
constexpr int kFaceX = static_cast<int>(kFaceCol + 0.5), kFaceY = static_cast<int>(kFaceRow + 0.5);
constexpr int kFarPistonX0 = 200, kFarPistonX1 = 252, kFarPistonY0 = 592, kFarPistonY1 = 640;

TEST(FrameStereo, DisparityGrowsFromTheFarthestPartsToTheFrontDisc)
{
    std::vector<int> all, far;
    for (int f : {1, 7}) {
        const Picture& p = Frame(f);
        for (const auto& c : TexturedPatches(p)) {
            const Match m = BestMatch(p, c[0], c[1], kPatch, 0);
            if (m.cost / (3.0 * (2 * kPatch + 1) * (2 * kPatch + 1)) > 10) continue;
            all.push_back(m.disparity);
            if (f == 1 && c[0] >= kFarPistonX0 && c[0] <= kFarPistonX1 && c[1] >= kFarPistonY0 &&
                c[1] <= kFarPistonY1)
                far.push_back(m.disparity);
        }
    }
    ASSERT_GT(all.size(), 200u);
    ASSERT_GE(far.size(), 4u);
    auto median = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Crossed viewing: every point shows further right in the right half,
    // the more so the nearer it is.
    // The mark at the centre of the disc's face, which turns in place.
    for (int f : {1, 7})
        EXPECT_NEAR(BestMatch(Frame(f), kFaceX, kFaceY, kPatch, 0).disparity, 510, 3)
            << "frame " << f;
    EXPECT_NEAR(median(far), 468, 5);
    // Nearly all of the drawing lies between those two (a few patches match
    // wrongly, at the ends of the search).
    std::sort(all.begin(), all.end());
    EXPECT_GE(all[all.size() / 50], 460);
    EXPECT_LE(all[all.size() - 1 - all.size() / 50], 528);
}

// Mean absolute difference over a region of two pictures.
double Difference(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 3;
            for (std::size_t c = 0; c < 3; ++c) sum += std::abs(a.rgb[i + c] - b.rgb[i + c]);
        }
    return sum / ((x1 - x0) * (y1 - y0) * 3.0);
}

TEST(FrameLoop, EveryStepIsAlikeAndNoPositionRepeats)
{
    // The front disc's face turns evenly and nothing crosses in front of
    // it, so each step changes it by the same amount, the step from frame
    // 24 to frame 1 included.  (The face lies around this square in the
    // right eye's view.)
    constexpr int cx = kFaceX, cy = kFaceY, s = 40;
    std::vector<double> steps;
    for (int f = 1; f <= 24; ++f)
        steps.push_back(Difference(Frame(f), Frame(f % 24 + 1), cx - s, cy - s, cx + s, cy + s));
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[12];
    ASSERT_GT(median, 2.0);
    for (int f = 1; f <= 24; ++f)
        EXPECT_NEAR(steps[static_cast<std::size_t>(f - 1)], median, 0.2 * median)
            << "step from frame " << f << " to " << f % 24 + 1;

    // Every frame differs from every other somewhere, clearly.
    for (int a = 1; a <= 24; ++a)
        for (int b = a + 1; b <= 24; ++b) {
            const auto& pa = Frame(a).peak;
            const auto& pb = Frame(b).peak;
            int changed = 0;
            for (std::size_t i = 0; i < pa.size(); ++i) changed += std::abs(pa[i] - pb[i]) > 40;
            EXPECT_GT(changed, 400) << "frames " << a << " and " << b;
        }
}

// A turning face as the right eye's view shows it: its centre, the pixels
// that one unit along the face's own x and y axes (x to the right, y up,
// looking at the face) take, and the ring on it that holds the marks that
// show its turn (the disc's recesses, the wheel's bosses).
struct TurningFace {
    const char* name;
    double col, row;
    double x_col, x_row, y_col, y_row;
    double ring_inner, ring_outer;  // in the face's units
    double turn;                    // degrees a frame; positive turns from x towards y
};

// CTest and failure messages name a case by its face, not by its bytes.
void PrintTo(const TurningFace& face, std::ostream* os)
{
    *os << face.name;
}

// Brightest channel at a point between pixel centres.
double Sample(const Picture& p, double col, double row)
{
    const int x = static_cast<int>(std::floor(col)), y = static_cast<int>(std::floor(row));
    const double u = col - x, v = row - y;
    return (1 - v) * ((1 - u) * p.At(x, y) + u * p.At(x + 1, y)) +
           v * ((1 - u) * p.At(x, y + 1) + u * p.At(x + 1, y + 1));
}

// The face's ring unrolled: the mean brightness across the ring at each
// whole degree, counted from the face's x axis towards its y axis.
std::array<double, 360> Unroll(const Picture& p, const TurningFace& face)
{
    std::array<double, 360> ring{};
    constexpr int kRadii = 6;
    for (std::size_t a = 0; a < ring.size(); ++a) {
        const double phi = static_cast<double>(a) * std::numbers::pi / 180.0;
        for (int i = 0; i < kRadii; ++i) {
            const double r =
                face.ring_inner + (face.ring_outer - face.ring_inner) * i / (kRadii - 1.0);
            const double fx = r * std::cos(phi), fy = r * std::sin(phi);
            ring[a] += Sample(p, face.col + fx * face.x_col + fy * face.y_col,
                              face.row + fx * face.x_row + fy * face.y_row) /
                       kRadii;
        }
    }
    return ring;
}

// The turn, in whole degrees within half a mark's spacing, that best carries
// one picture's ring onto the other's.
int Turn(const Picture& from, const Picture& to, const TurningFace& face)
{
    const auto a = Unroll(from, face), b = Unroll(to, face);
    int best = 0;
    double least = 1e18;
    for (int s = -22; s <= 22; ++s) {
        double d = 0;
        for (int phi = 0; phi < 360; ++phi)
            d += std::abs(b[static_cast<std::size_t>(phi)] -
                          a[static_cast<std::size_t>((phi - s + 360) % 360)]);
        if (d < least) least = d, best = s;
    }
    return best;
}

class FrameTurn : public testing::TestWithParam<TurningFace> {};

// Every step, the one from frame 24 to frame 1 included, turns the face by
// 15 degrees its own way; a set shown backwards turns each the other way.
TEST_P(FrameTurn, EachStepTurnsTheFaceItsWay)
{
    const TurningFace& face = GetParam();
    // The face's x axis runs to the right on the screen and its y axis up,
    // so a turn from x towards y is anticlockwise as seen.
    ASSERT_LT(face.x_col * face.y_row - face.x_row * face.y_col, 0);
    for (int f = 1; f <= 24; ++f)
        EXPECT_NEAR(Turn(Frame(f), Frame(f % 24 + 1), face), face.turn, 3)
            << "step from frame " << f << " to " << f % 24 + 1;
}

// From the layout: the front disc's face and its recesses 0.88 out, and the
// second wheel's face and its bosses 0.84 out.
INSTANTIATE_TEST_SUITE_P(
    Faces, FrameTurn,
    testing::Values(TurningFace{"CrankshaftClockwise", kFaceCol, kFaceRow, kFaceXCol, kFaceXRow,
                                kFaceYCol, kFaceYRow, 0.72, 1.04, -15},
                    TurningFace{"SecondWheelAnticlockwise", kWheelCol, kWheelRow, kWheelXCol,
                                kWheelXRow, kWheelYCol, kWheelYRow, 0.70, 0.98, 15}),
    [](const testing::TestParamInfo<TurningFace>& case_info) {
        return std::string(case_info.param.name);
    });

}  // namespace
