// Works out the stereo cameras (and the few mechanism sizes that decide the
// picture's layout) so that the rendered frames land on fixed rows and
// columns, then writes them as a POV-Ray include file for engine.pov.
//
// The projection of a camera given by explicit location, right, up and
// direction vectors is exact, so the layout is fitted here by projecting
// points on the silhouettes of the parts rather than by rendering and
// nudging.  Usage: frame_layout OUT.inc   (prints the predicted figures)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(double k, V3 a)
{
    return {k * a.x, k * a.y, k * a.z};
}
double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 Unit(V3 a)
{
    return (1.0 / std::sqrt(Dot(a, a))) * a;
}

constexpr double kPi = std::numbers::pi;
double Rad(double deg)
{
    return deg * kPi / 180.0;
}

// Fixed sizes of the mechanism, in scene units (the crank radius is 1).
struct Mechanism {
    double crank = 1.0;
    double tip_radius = 1.4;       // gear teeth tips, both wheels
    double face_z = -0.55;         // front face of the front disc
    double teeth_back_z = 0.35;    // back of the toothed rims
    double wheel_front_z = -0.05;  // front of the second wheel's rim
    double hub_front_z = -0.3;
    double hub_radius = 0.5;
    double web_radius = 0.95;  // round webs, centred half way to the pin
    double web_half = 0.09;
    double first_web_z = 0.85;
    double throw_pitch = 0.7;  // webs and throws alternate
    double end_radius = 0.5;   // shaft end at the back
    double end_back_z = 4.2;
    double piston_radius = 0.66;
    double piston_height = 1.0;
    double stem = 0.48;           // piston's inner face to its pin
    double piston_ahead = 0.175;  // piston axis in front of its link's plane
    double bearing_radius = 0.28;
    double link_half = 0.09;    // half thickness of a link plate
    double slot_margin = 0.12;  // plate around the slot
    // Fitted: sideways offset of the pistons and height of the pins above
    // (upper pair) or below (lower pair) the crank pin, and where the second
    // wheel sits around the front disc.
    double side_near = 2.0;
    double side_far = 2.0;
    double crank_pin_radius = 0.22;
    double pin_upper = 2.0;
    double pin_lower = 2.0;
    double wheel_angle = 125.0;  // degrees, anticlockwise from +x

    double PitchRadius() const { return tip_radius - 0.1; }
    double WebZ(int k) const { return first_web_z + throw_pitch * k; }
    double ThrowZ(int k) const { return first_web_z + throw_pitch * (k + 0.5); }
};

// The pistons, one per throw from the front: 0 nearer lower, 1 farther lower,
// 2 nearer upper, 3 farther upper.  Nearer ones sit on the viewer's side.
struct PistonPlace {
    int side;  // +1 towards the viewer (+x), -1 away
    int up;    // +1 above the crankshaft, -1 below
};
constexpr std::array<PistonPlace, 4> kPistons{{{+1, -1}, {-1, -1}, {+1, +1}, {-1, +1}}};

// Crank pin position at crank angle theta (degrees from frame 1), turning
// clockwise as seen from the front: straight down in frame 1.
V3 CrankPin(const Mechanism& m, double theta)
{
    const double t = Rad(theta);
    return {-m.crank * std::sin(t), -m.crank * std::cos(t), 0};
}

void Circle(std::vector<V3>& out, V3 c, double r, bool around_y, int n = 48)
{
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        out.push_back(around_y ? V3{c.x + r * std::cos(a), c.y, c.z + r * std::sin(a)}
                               : V3{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z});
    }
}

// The parts whose outlines decide the layout.  Points come in groups tagged
// with their part, so that nothing depends on the order they are made in.
enum class Part { kFrontDisc, kSecondWheel, kShaft, kLink, kPiston };

struct PointGroup {
    Part part;
    int piston = -1;  // which piston (kPistons), for kPiston and kLink
    std::vector<V3> points;
};
using Outline = std::vector<PointGroup>;

// Silhouette points of piston k: rims of its crown and its skirt.
PointGroup PistonPoints(const Mechanism& m, int k, double theta)
{
    const V3 cp = CrankPin(m, theta);
    const PistonPlace p = kPistons[static_cast<std::size_t>(k)];
    const double pin = cp.y + p.up * (p.up > 0 ? m.pin_upper : m.pin_lower);
    const double inner = pin + p.up * m.stem;
    const double crown = inner + p.up * m.piston_height;
    const V3 axis{p.side > 0 ? m.side_near : -m.side_far, 0, m.ThrowZ(k) - m.piston_ahead};
    PointGroup g{Part::kPiston, k, {}};
    Circle(g.points, {axis.x, crown, axis.z}, m.piston_radius, true);
    Circle(g.points, {axis.x, inner, axis.z}, m.piston_radius, true);
    return g;
}

// The outer silhouettes of every part at crank angle theta.
Outline MechanismOutline(const Mechanism& m, double theta)
{
    Outline out;
    PointGroup& disc = out.emplace_back(PointGroup{Part::kFrontDisc, -1, {}});
    Circle(disc.points, {0, 0, m.face_z}, m.tip_radius, false);
    Circle(disc.points, {0, 0, m.teeth_back_z}, m.tip_radius, false);
    PointGroup& wheel = out.emplace_back(PointGroup{Part::kSecondWheel, -1, {}});
    const double wa = Rad(m.wheel_angle);
    const V3 wc{2 * m.PitchRadius() * std::cos(wa), 2 * m.PitchRadius() * std::sin(wa), 0};
    Circle(wheel.points, {wc.x, wc.y, m.wheel_front_z}, m.tip_radius, false);
    Circle(wheel.points, {wc.x, wc.y, m.teeth_back_z}, m.tip_radius, false);
    Circle(wheel.points, {wc.x, wc.y, m.hub_front_z}, m.hub_radius, false);
    PointGroup& shaft = out.emplace_back(PointGroup{Part::kShaft, -1, {}});
    const V3 web = 0.5 * CrankPin(m, theta);
    for (int k = 0; k < 5; ++k) {
        // the webs' edges are rounded off by 0.03
        Circle(shaft.points, {web.x, web.y, m.WebZ(k) - m.web_half + 0.03}, m.web_radius, false);
        Circle(shaft.points, {web.x, web.y, m.WebZ(k) + m.web_half - 0.03}, m.web_radius, false);
    }
    Circle(shaft.points, {0, 0, m.WebZ(4) + m.web_half}, m.end_radius, false);
    Circle(shaft.points, {0, 0, m.end_back_z}, m.end_radius, false);
    const V3 cp = CrankPin(m, theta);
    for (int k = 0; k < 4; ++k) {
        const PistonPlace p = kPistons[static_cast<std::size_t>(k)];
        const double pin = p.up * (p.up > 0 ? m.pin_upper : m.pin_lower);
        const double x = p.side > 0 ? m.side_near : -m.side_far;
        const double z = m.ThrowZ(k);
        // The link: a frame round the slot in which the crank pin runs, and
        // an eye round the piston's pin and its bearing.
        PointGroup& link = out.emplace_back(PointGroup{Part::kLink, k, {}});
        const double hx = m.crank + m.crank_pin_radius + m.slot_margin;
        const double hy = m.crank_pin_radius + m.slot_margin;
        for (double dz : {-m.link_half, m.link_half}) {
            for (double sx : {-1.0, 1.0})  // the frame's rounded ends
                Circle(link.points, {sx * (hx - hy), cp.y, z + dz}, hy, false, 16);
            Circle(link.points, {x, cp.y + pin, z + dz}, m.bearing_radius + m.slot_margin, false,
                   16);
        }
    }
    for (int k = 0; k < 4; ++k) out.push_back(PistonPoints(m, k, theta));
    return out;
}

struct Camera {
    V3 location, right, up, direction;
};

// The two eyes sit either side of a centre, both looking along one
// direction; their frusta lean inwards so that points at the convergence
// distance show without disparity.
struct Rig {
    double yaw = 30, pitch = 18, cx = 0, cy = 0, cz = 0, focal = 3.0, separation = 0,
           convergence = 25;
    // Width of a pixel against its height.  With square pixels the best fit
    // misses the drawing's rows or its columns by over 3 pixels (its height
    // against its width at these depths wants wider pixels), so the fit may
    // stretch them, by 2.5 per cent at most.
    double aspect = 1;
};

// Parallel cameras with an off-axis frustum: both aim their centre ray at the
// same target point, which therefore shows without disparity.
Camera Eye(const Rig& g, int eye)
{
    const V3 dh{-std::sin(Rad(g.yaw)) * std::cos(Rad(g.pitch)), -std::sin(Rad(g.pitch)),
                std::cos(Rad(g.yaw)) * std::cos(Rad(g.pitch))};
    const V3 centre{g.cx, g.cy, g.cz};
    const V3 target = centre + g.convergence * dh;
    const V3 r = Unit(Cross({0, 1, 0}, dh));
    const V3 u = Cross(dh, r);
    const V3 e = centre + (eye * g.separation / 2) * r;
    return {e, (g.aspect * 512.0 / 768.0) * r, u, (g.focal / g.convergence) * (target - e)};
}

struct Pixel {
    double col, row;
};

// Solves P - E = t D + t u right + t v up for the pixel of P.
Pixel Project(const Camera& c, V3 p)
{
    const V3 q = p - c.location;
    const V3 a = c.direction, b = c.right, d = c.up;
    const double det = Dot(a, Cross(b, d));
    const double t = Dot(q, Cross(b, d)) / det;
    const double tu = Dot(a, Cross(q, d)) / det;
    const double tv = Dot(a, Cross(b, q)) / det;
    return {(tu / t + 0.5) * 512 - 0.5, (0.5 - tv / t) * 768 - 0.5};
}

struct Box {
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    void Add(Pixel p)
    {
        left = std::min(left, p.col);
        right = std::max(right, p.col);
        top = std::min(top, p.row);
        bottom = std::max(bottom, p.row);
    }
};

Box Extent(const Camera& c, const std::vector<V3>& pts)
{
    Box b;
    for (V3 p : pts) b.Add(Project(c, p));
    return b;
}

// How far the farther lower piston's outline reaches outside the front
// disc's outline, in pixels (negative: wholly hidden by that much).
double PeekPastDisc(const Mechanism& m, const Camera& c, double theta)
{
    std::vector<V3> disc;
    Circle(disc, {0, 0, m.face_z}, m.tip_radius - 0.05, false, 90);
    Circle(disc, {0, 0, m.teeth_back_z}, m.tip_radius - 0.2, false, 90);
    std::vector<Pixel> hull;
    for (V3 p : disc) hull.push_back(Project(c, p));
    // The disc's outline is the convex hull of its two rims: compare each
    // piston point with the hull's supporting lines in many directions.
    constexpr int kDirs = 120;
    std::array<double, kDirs> reach;
    for (int i = 0; i < kDirs; ++i) {
        const double a = 2 * kPi * i / kDirs;
        reach[static_cast<std::size_t>(i)] = -1e9;
        for (Pixel h : hull)
            reach[static_cast<std::size_t>(i)] = std::max(
                reach[static_cast<std::size_t>(i)], h.col * std::cos(a) + h.row * std::sin(a));
    }
    double worst = -1e9;
    for (V3 p : PistonPoints(m, 1, theta).points) {
        const Pixel q = Project(c, p);
        double inside = 1e9;
        for (int i = 0; i < kDirs; ++i) {
            const double a = 2 * kPi * i / kDirs;
            inside = std::min(inside, reach[static_cast<std::size_t>(i)] -
                                          (q.col * std::cos(a) + q.row * std::sin(a)));
        }
        worst = std::max(worst, -inside);
    }
    return worst;
}

struct Figures {
    double top[25] = {}, foot[25] = {};
    Box right, left;  // whole drawing over all frames: right eye, left eye
    double disc_disparity = 0, far_disparity = 0;
    double peek8 = 0, peek9 = 0;
    double other_top = 1e9, other_bottom = -1e9;
    Pixel near_upper, far_upper;  // crown centres in frame 13, right eye
    double nearest = 0;           // largest disparity anywhere
};

Figures Measure(const Mechanism& m, const Rig& g)
{
    Figures fg;
    const Camera re = Eye(g, +1), le = Eye(g, -1);
    for (int f = 1; f <= 24; ++f) {
        const Outline outline = MechanismOutline(m, 15.0 * (f - 1));
        for (int e = 0; e < 2; ++e) {
            const Camera& c = e == 0 ? re : le;
            Box& all = e == 0 ? fg.right : fg.left;
            // The crown of the farther upper piston and the foot of the
            // nearer lower one are the drawing's ends; the rest lies between.
            double rest_top = 1e9, rest_bottom = -1e9;
            for (const PointGroup& part : outline) {
                const Box b = Extent(c, part.points);
                all.Add({b.left, b.top});
                all.Add({b.right, b.bottom});
                const bool top_piston = part.part == Part::kPiston && part.piston == 3;
                const bool foot_piston = part.part == Part::kPiston && part.piston == 0;
                if (e == 0 && top_piston) fg.top[f] = b.top;
                if (e == 0 && foot_piston) fg.foot[f] = b.bottom;
                if (!top_piston) rest_top = std::min(rest_top, b.top);
                if (!foot_piston) rest_bottom = std::max(rest_bottom, b.bottom);
            }
            fg.other_top = std::min(fg.other_top, rest_top);
            fg.other_bottom = std::max(fg.other_bottom, rest_bottom);
        }
    }
    const V3 disc_centre{0, 0, m.face_z};
    fg.disc_disparity = Project(le, disc_centre).col + 512 - Project(re, disc_centre).col;
    // The farther lower piston's axis, half way up its body, in frame 1.
    const V3 far{-m.side_far, -m.crank - m.pin_lower - m.stem - m.piston_height / 2,
                 m.ThrowZ(1) - m.piston_ahead};
    fg.far_disparity = Project(le, far).col + 512 - Project(re, far).col;
    {
        const V3 cp = CrankPin(m, 180);
        const double crown = cp.y + m.pin_upper + m.stem + m.piston_height;
        fg.near_upper = Project(re, {m.side_near, crown, m.ThrowZ(2) - m.piston_ahead});
        fg.far_upper = Project(re, {-m.side_far, crown, m.ThrowZ(3) - m.piston_ahead});
    }
    for (double th : {0.0, 90.0, 180.0, 270.0})
        for (const PointGroup& part : MechanismOutline(m, th))
            for (V3 p : part.points)
                fg.nearest = std::max(fg.nearest, Project(le, p).col + 512 - Project(re, p).col);
    fg.peek8 = PeekPastDisc(m, re, 105);
    fg.peek9 = PeekPastDisc(m, re, 120);
    fg.peek8 = std::min(fg.peek8, PeekPastDisc(m, le, 105));
    fg.peek9 = std::max(fg.peek9, PeekPastDisc(m, le, 120));
    return fg;
}

double Sq(double x)
{
    return x * x;
}
double Over(double x)
{
    return x > 0 ? x * x : 0;
}

// Penalty for parts that would run into each other: a piston beside the
// crank webs must clear them at the near end of its travel, and the link's
// slot head must clear its piston.
double Clash(const Mechanism& m)
{
    double c = 0;
    const double gap = 0.08;
    for (double pin : {m.pin_upper, m.pin_lower}) {
        // Nearest approach: the crank pin turned away from the piston, the
        // web's centre half way to it.
        const double inner = pin + m.stem - m.crank;
        const double web = m.web_radius - 0.5 * m.crank;
        for (double side : {m.side_near, m.side_far})
            if (side - m.piston_radius < m.web_radius + 0.5 * m.crank + gap)
                c += 100 * Over(web + gap - inner);
        c += 100 * Over(m.bearing_radius + m.slot_margin + gap - m.stem);
        c += 100 * Over(2 * (m.crank_pin_radius + m.slot_margin) + 0.1 - pin);
    }
    return c;
}

// Where the drawing must land, in pixels of one 512 x 768 view (columns of
// the left eye's view counted within its own half).
constexpr double kTopHighest = 73;      // crown of the farther upper piston, frame 13
constexpr double kTopLowest = 210;      // and frame 1
constexpr double kFootHighest = 618.6;  // underside of the nearer lower piston, frame 13
constexpr double kFootLowest = 743.6;   // and frame 1 (the pictures' edge lies half a row on)
constexpr double kRightEyeFirstColumn = 62, kRightEyeLastColumn = 484;
constexpr double kLeftEyeFirstColumn = 546 - 512, kLeftEyeLastColumn = 970 - 512;
// The single central camera of the first stage sees the mean of the two.
constexpr double kCentreFirstColumn = 48, kCentreLastColumn = 471;
constexpr double kDiscDisparity = 510;  // front disc's face
constexpr double kFarDisparity = 465;   // the farther lower piston
// Below this row the window cuts the picture; only the foot may reach it.
constexpr double kWindowLastRow = 733;
// Nothing but the top piston's crown may come within this of the top.
constexpr double kOtherPartsTop = kTopHighest + 5;
// The farther lower piston hides behind the front disc from frame 9 on (by
// this many pixels at least) and shows beside it in frame 8.
constexpr double kHiddenInFrame9 = 2.5, kShownInFrame8 = 2;
// The nearer upper piston's crown lies at least this much lower and to the
// right of the farther one's.
constexpr double kUpperPistonsApart = 25;
// Pure sine: no frame's piston ends stray further than this from it.
constexpr double kSineSlack = 0.8;

// Squared misses of the layout.  With `stereo` false the rig's single
// central camera is fitted to the mean columns of the two views.
double Cost(const Mechanism& m, const Rig& g, bool stereo)
{
    const Figures f = Measure(m, g);
    double c = 0;
    c += 4 * (Sq(f.top[13] - kTopHighest) + Sq(f.top[1] - kTopLowest));
    c += 4 * (Sq(f.foot[1] - kFootLowest) + Sq(f.foot[13] - kFootHighest));
    if (stereo) {
        c +=
            4 * (Sq(f.right.left - kRightEyeFirstColumn) + Sq(f.right.right - kRightEyeLastColumn));
        c += 4 * (Sq(f.left.left - kLeftEyeFirstColumn) + Sq(f.left.right - kLeftEyeLastColumn));
        c += Sq(f.disc_disparity - kDiscDisparity) + Sq(f.far_disparity - kFarDisparity);
    } else {
        c += Sq(f.right.left - kCentreFirstColumn) + Sq(f.right.right - kCentreLastColumn);
    }
    c += 4 * Over(f.peek9 + kHiddenInFrame9) + 4 * Over(kShownInFrame8 - f.peek8);
    // The piston crown and foot must be the drawing's extremes.
    c += 4 * Over(kOtherPartsTop - f.other_top) + 4 * Over(f.other_bottom - kWindowLastRow);
    c += 4 * Over(f.far_upper.row + kUpperPistonsApart - f.near_upper.row) +
         4 * Over(f.far_upper.col + kUpperPistonsApart - f.near_upper.col);
    // Pure sine on the picture, too, for both ends of the drawing.
    for (int k = 1; k <= 24; ++k) {
        const double th = Rad(15.0 * (k - 13));
        const double top = f.top[k] - (f.top[13] + (f.top[1] - f.top[13]) * (1 - std::cos(th)) / 2);
        const double foot =
            f.foot[k] - (f.foot[13] + (f.foot[1] - f.foot[13]) * (1 - std::cos(th)) / 2);
        c += 4 * (Sq(top) + Sq(foot)) +
             40 * (Over(std::abs(top) - kSineSlack) + Over(std::abs(foot) - kSineSlack));
    }
    return c;
}

// Nelder-Mead over a parameter vector.
std::vector<double> Minimise(const std::function<double(const std::vector<double>&)>& fn,
                             std::vector<double> x0, const std::vector<double>& step, int iters)
{
    const std::size_t n = x0.size();
    std::vector<std::vector<double>> s(n + 1, x0);
    for (std::size_t i = 0; i < n; ++i) s[i + 1][i] += step[i];
    std::vector<double> v(n + 1);
    for (std::size_t i = 0; i <= n; ++i) v[i] = fn(s[i]);
    for (int it = 0; it < iters; ++it) {
        std::vector<std::size_t> o(n + 1);
        for (std::size_t i = 0; i <= n; ++i) o[i] = i;
        std::sort(o.begin(), o.end(), [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
        const std::size_t best = o[0], worst = o[n], second = o[n - 1];
        std::vector<double> mid(n, 0.0);
        for (std::size_t i = 0; i <= n; ++i)
            if (i != worst)
                for (std::size_t j = 0; j < n; ++j) mid[j] += s[i][j] / static_cast<double>(n);
        auto along = [&](double t) {
            std::vector<double> p(n);
            for (std::size_t j = 0; j < n; ++j) p[j] = mid[j] + t * (s[worst][j] - mid[j]);
            return p;
        };
        const auto refl = along(-1);
        const double fr = fn(refl);
        if (fr < v[best]) {
            const auto exp = along(-2);
            const double fe = fn(exp);
            if (fe < fr)
                s[worst] = exp, v[worst] = fe;
            else
                s[worst] = refl, v[worst] = fr;
        } else if (fr < v[second]) {
            s[worst] = refl, v[worst] = fr;
        } else {
            const auto con = along(0.5);
            const double fc = fn(con);
            if (fc < v[worst]) {
                s[worst] = con, v[worst] = fc;
            } else {
                for (std::size_t i = 0; i <= n; ++i) {
                    if (i == best) continue;
                    for (std::size_t j = 0; j < n; ++j)
                        s[i][j] = s[best][j] + 0.5 * (s[i][j] - s[best][j]);
                    v[i] = fn(s[i]);
                }
            }
        }
    }
    std::size_t b = 0;
    for (std::size_t i = 1; i <= n; ++i)
        if (v[i] < v[b]) b = i;
    return s[b];
}

// Separation and convergence that give the front disc's centre and the
// farthest point of the farther lower piston their disparities exactly: a
// point at depth z along the view shows a disparity of
// 512 + 768 / aspect focal separation (1/z - 1/convergence) columns.
void FitStereo(const Mechanism& m, Rig& g)
{
    const V3 dh{-std::sin(Rad(g.yaw)) * std::cos(Rad(g.pitch)), -std::sin(Rad(g.pitch)),
                std::cos(Rad(g.yaw)) * std::cos(Rad(g.pitch))};
    const V3 c{g.cx, g.cy, g.cz};
    const double z_disc = Dot(V3{0, 0, m.face_z} - c, dh);
    // the farther lower piston's axis, half way up its body, in frame 1
    const double mid = -m.crank - m.pin_lower - m.stem - m.piston_height / 2;
    const double z_far = Dot(V3{-m.side_far, mid, m.ThrowZ(1) - m.piston_ahead} - c, dh);
    const double k = 768 / g.aspect * g.focal;
    g.separation = (kDiscDisparity - kFarDisparity) / (k * (1 / z_disc - 1 / z_far));
    g.convergence = 1 / (1 / z_disc + (512.0 - kDiscDisparity) / (k * g.separation));
}

// Every quantity of the layout: the mechanism's sizes, declared in the scene
// under their names, and the camera rig's, which reach the scene as the
// cameras' vectors.  Those with a step are fitted, from each of the starts
// in turn; the others keep the value their struct gives them.
constexpr std::size_t kStartCount = 8;

struct Quantity {
    double Mechanism::*size = nullptr;
    double Rig::*camera = nullptr;
    const char* scene_name = nullptr;  // for sizes
    double step = 0;
    std::array<double, kStartCount> starts{};
};

constexpr Quantity Size(double Mechanism::*member, const char* scene_name, double step = 0,
                        std::array<double, kStartCount> starts = {})
{
    return {member, nullptr, scene_name, step, starts};
}

constexpr Quantity RigSize(double Rig::*member, double step, std::array<double, kStartCount> starts)
{
    return {nullptr, member, nullptr, step, starts};
}

// The fit has many shallow valleys, so it starts from several places; the
// fitted rows come first, in the order the fit has always taken them.
const std::array kQuantities{
    RigSize(&Rig::yaw, 5, {48, 45, 45.25, 46.394, 45, 50, 44.92, 48.6}),
    RigSize(&Rig::pitch, 4, {22.83, 22, 21.44, 22.3645, 18, 26, 22.13, 21.18}),
    RigSize(&Rig::cx, 3, {16.78, 13.2, 11.51, 19.6916, 14, 15, 11.25, 11.73}),
    RigSize(&Rig::cy, 3, {10.59, 8.6, 7.27, 12.3266, 7, 10, 7.47, 6.97}),
    RigSize(&Rig::cz, 3, {-14.2, -12, -10.58, -17.8296, -13, -12, -10.54, -9.37}),
    RigSize(&Rig::focal, 0.3, {2.402, 1.9, 1.698, 2.8244, 2, 2.2, 1.702, 1.642}),
    Size(&Mechanism::side_near, "SideNear", 0.3,
         {0.6595, 1.1, 1.091, 0.7686, 1.4, 0.9, 0.9135, 0.8445}),
    Size(&Mechanism::pin_upper, "PinUpper", 0.3, {1.927, 2, 1.978, 1.8905, 1.2, 1.6, 1.967, 1.98}),
    Size(&Mechanism::pin_lower, "PinLower", 0.3,
         {1.327, 1.5, 1.378, 1.2905, 1.2, 1.2, 1.367, 1.38}),
    Size(&Mechanism::wheel_angle, "WheelAngle", 10,
         {140.93, 144, 134.4, 134.875, 130, 140, 145, 139.9}),
    Size(&Mechanism::side_far, "SideFar", 0.3, {1.9755, 2, 1.779, 2.0833, 1.9, 2.3, 1.781, 2.014}),
    RigSize(&Rig::aspect, 0.01, {1.0249, 1, 1, 1, 1, 1, 1.025, 1}),
    Size(&Mechanism::crank, "Crank"),
    Size(&Mechanism::throw_pitch, "ThrowPitch"),
    Size(&Mechanism::piston_height, "PistonHeight"),
    Size(&Mechanism::tip_radius, "TipRadius"),
    Size(&Mechanism::face_z, "FaceZ"),
    Size(&Mechanism::teeth_back_z, "TeethBackZ"),
    Size(&Mechanism::wheel_front_z, "WheelFrontZ"),
    Size(&Mechanism::hub_front_z, "HubFrontZ"),
    Size(&Mechanism::hub_radius, "HubRadius"),
    Size(&Mechanism::web_radius, "WebRadius"),
    Size(&Mechanism::web_half, "WebHalf"),
    Size(&Mechanism::first_web_z, "FirstWebZ"),
    Size(&Mechanism::end_radius, "EndRadius"),
    Size(&Mechanism::end_back_z, "EndBackZ"),
    Size(&Mechanism::piston_radius, "PistonRadius"),
    Size(&Mechanism::stem, "Stem"),
    Size(&Mechanism::piston_ahead, "PistonAhead"),
    Size(&Mechanism::bearing_radius, "BearingRadius"),
    Size(&Mechanism::link_half, "LinkHalf"),
    Size(&Mechanism::slot_margin, "SlotMargin"),
    Size(&Mechanism::crank_pin_radius, "CrankPinRadius"),
};

struct Layout {
    Mechanism mechanism;
    Rig rig;
};

double& Of(const Quantity& q, Layout& layout)
{
    return q.size ? layout.mechanism.*q.size : layout.rig.*q.camera;
}

// The fit works on the vector of the fitted quantities, in table order.
std::vector<double> FittedStart(std::size_t start)
{
    std::vector<double> p;
    for (const Quantity& q : kQuantities)
        if (q.step > 0) p.push_back(q.starts[start]);
    return p;
}

std::vector<double> FittedSteps()
{
    std::vector<double> steps;
    for (const Quantity& q : kQuantities)
        if (q.step > 0) steps.push_back(q.step);
    return steps;
}

// The layout a parameter vector stands for, the eyes placed for the
// disparities.
Layout Apply(const std::vector<double>& p)
{
    Layout layout;
    std::size_t i = 0;
    for (const Quantity& q : kQuantities)
        if (q.step > 0) Of(q, layout) = p[i++];
    FitStereo(layout.mechanism, layout.rig);
    return layout;
}

bool Plausible(const Mechanism& m, const Rig& g)
{
    return std::abs(g.aspect - 1) <= 0.025 && m.side_near >= 0.3 && m.side_far >= 0.3 &&
           g.convergence > 5 && g.separation >= 0 && m.wheel_angle >= 95 && m.wheel_angle <= 165 &&
           g.pitch >= 8 && g.yaw >= 10 && g.yaw <= 70 && std::abs(m.pin_upper - m.pin_lower) <= 0.6;
}

double Preference(const Mechanism& m, const Rig& g)
{
    // A view well above and to the side of the shaft.
    return Clash(m) + Over(16 - g.pitch) + Over(25 - g.yaw);
}

double CostOf(const std::vector<double>& p, bool stereo)
{
    const Layout layout = Apply(p);
    if (!Plausible(layout.mechanism, layout.rig)) return 1e12;
    return Cost(layout.mechanism, layout.rig, stereo) + Preference(layout.mechanism, layout.rig);
}

// Fits from every start at once (each start is deterministic) and returns
// the best layout.
Layout FitFromAllStarts()
{
    std::array<std::vector<double>, kStartCount> found;
    std::array<double, kStartCount> costs{};
    const std::vector<double> steps = FittedSteps();
    {
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < kStartCount; ++i)
            workers.emplace_back([&, i] {
                // First the central camera and the mechanism's free sizes,
                // then all of it against both views' columns, the eyes
                // placed for the disparities.
                std::vector<double> p = FittedStart(i);
                auto centre = [](const std::vector<double>& q) { return CostOf(q, false); };
                auto full = [](const std::vector<double>& q) { return CostOf(q, true); };
                for (int round = 0; round < 5; ++round) p = Minimise(centre, p, steps, 1200);
                for (int round = 0; round < 5; ++round) p = Minimise(full, p, steps, 1200);
                found[i] = p;
                costs[i] = full(p);
            });
    }
    std::size_t best = 0;
    for (std::size_t i = 0; i < kStartCount; ++i) {
        std::printf("start %zu cost %.3f\n", i, costs[i]);
        if (costs[i] < costs[best]) best = i;
    }
    return Apply(found[best]);
}

const char* PartName(const PointGroup& g)
{
    switch (g.part) {
    case Part::kFrontDisc: return "disc";
    case Part::kSecondWheel: return "wheel";
    case Part::kShaft: return "shaft";
    case Part::kLink: return "links";
    case Part::kPiston: break;
    }
    static const std::array<const char*, 4> pistons{"piston0", "piston1", "piston2", "piston3"};
    return pistons[static_cast<std::size_t>(g.piston)];
}

// Prints the predicted figures: rows of the drawing's ends in every frame,
// the columns, the disparities, and where each part lies over all frames.
void Report(const Layout& layout)
{
    const Mechanism& m = layout.mechanism;
    const Rig& g = layout.rig;
    const Figures f = Measure(m, g);
    std::printf("cost %.4f\n", Cost(m, g, true));
    std::printf("aspect %.5f\n", g.aspect);
    std::printf("rig yaw %.4f pitch %.4f centre %.4f %.4f %.4f focal %.4f sep %.4f conv %.4f\n",
                g.yaw, g.pitch, g.cx, g.cy, g.cz, g.focal, g.separation, g.convergence);
    std::printf("mechanism side near %.4f far %.4f pinUpper %.4f pinLower %.4f wheelAngle %.3f\n",
                m.side_near, m.side_far, m.pin_upper, m.pin_lower, m.wheel_angle);
    for (int k = 1; k <= 24; ++k)
        std::printf("frame %2d top %7.2f foot %7.2f\n", k, f.top[k], f.foot[k]);
    std::printf("right eye cols %.2f..%.2f rows %.2f..%.2f\n", f.right.left, f.right.right,
                f.right.top, f.right.bottom);
    std::printf("left eye cols %.2f..%.2f rows %.2f..%.2f\n", f.left.left, f.left.right, f.left.top,
                f.left.bottom);
    std::printf("others rows %.2f..%.2f\n", f.other_top, f.other_bottom);
    std::printf("nearest disparity %.2f\n", f.nearest);
    std::printf("disparity disc %.2f far %.2f; peek frame 8 %.2f frame 9 %.2f\n", f.disc_disparity,
                f.far_disparity, f.peek8, f.peek9);

    const Camera re = Eye(g, +1);
    std::map<std::string, Box> parts;
    for (int fr = 1; fr <= 24; ++fr)
        for (const PointGroup& part : MechanismOutline(m, 15.0 * (fr - 1))) {
            Box& box = parts[PartName(part)];
            for (V3 p : part.points) box.Add(Project(re, p));
        }
    for (const auto& [name, b] : parts)
        std::printf("  %-8s cols %7.1f..%7.1f rows %7.1f..%7.1f\n", name.c_str(), b.left, b.right,
                    b.top, b.bottom);
    // The front disc's face and the second wheel's face, as the right eye
    // sees them: centre and the images of the faces' x and y directions.
    const double wa = Rad(m.wheel_angle);
    const V3 wheel{2 * m.PitchRadius() * std::cos(wa), 2 * m.PitchRadius() * std::sin(wa),
                   m.wheel_front_z};
    for (const auto& [name, centre] :
         {std::pair{"disc face", V3{0, 0, m.face_z}}, std::pair{"wheel face", wheel}}) {
        const Pixel c = Project(re, centre), x = Project(re, centre + V3{1, 0, 0}),
                    y = Project(re, centre + V3{0, 1, 0});
        std::printf("%s centre %.1f %.1f, x %.1f %.1f, y %.1f %.1f pixels a unit\n", name, c.col,
                    c.row, x.col - c.col, x.row - c.row, y.col - c.col, y.row - c.row);
    }
}

void WriteVector(std::FILE* f, const char* name, V3 v)
{
    std::fprintf(f, "#declare %s = <%.9f, %.9f, %.9f>;\n", name, v.x, v.y, v.z);
}

// The scene's include file: every size under its name, then the cameras.
bool WriteSceneInclude(const char* path, Layout layout)
{
    std::FILE* out = std::fopen(path, "w");
    if (!out) return false;
    std::fprintf(out, "// Written by frame_layout: cameras and layout sizes. Do not edit.\n");
    for (const Quantity& q : kQuantities)
        if (q.scene_name) std::fprintf(out, "#declare %s = %.9f;\n", q.scene_name, Of(q, layout));
    std::fprintf(out, "#declare PitchRadius = %.9f;\n", layout.mechanism.PitchRadius());
    const Camera re = Eye(layout.rig, +1), le = Eye(layout.rig, -1);
    WriteVector(out, "RightEyeLocation", re.location);
    WriteVector(out, "RightEyeRight", re.right);
    WriteVector(out, "RightEyeUp", re.up);
    WriteVector(out, "RightEyeDirection", re.direction);
    WriteVector(out, "LeftEyeLocation", le.location);
    WriteVector(out, "LeftEyeRight", le.right);
    WriteVector(out, "LeftEyeUp", le.up);
    WriteVector(out, "LeftEyeDirection", le.direction);
    WriteVector(out, "ViewCentre", (0.5 * (re.location + le.location)));
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.inc\n", argv[0]);
        return 2;
    }
    const Layout layout = FitFromAllStarts();
    Report(layout);
    return WriteSceneInclude(argv[1], layout) ? 0 : 1;
}
