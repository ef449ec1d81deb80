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
    double tipRadius = 1.4;      // gear teeth tips, both wheels
    double faceZ = -0.55;        // front face of the front disc
    double teethBackZ = 0.35;    // back of the toothed rims
    double wheelFrontZ = -0.05;  // front of the second wheel's rim
    double hubFrontZ = -0.3;
    double hubRadius = 0.5;
    double webRadius = 0.95;  // round webs, centred half way to the pin
    double webHalf = 0.09;
    double firstWebZ = 0.85;
    double throwPitch = 0.7;  // webs and throws alternate
    double endRadius = 0.5;   // shaft end at the back
    double endBackZ = 4.2;
    double pistonRadius = 0.66;
    double pistonHeight = 1.0;
    double stem = 0.48;        // piston's inner face to its pin
    double pistonAhead = 0.3;  // piston axis in front of its link's plane
    double bearingRadius = 0.25;
    double linkHalf = 0.09;    // half thickness of a link plate
    double slotMargin = 0.12;  // plate around the slot
    // Fitted: sideways offset of the pistons and height of the pins above
    // (upper pair) or below (lower pair) the crank pin, and where the second
    // wheel sits around the front disc.
    double sideNear = 2.0;
    double sideFar = 2.0;
    double crankPinRadius = 0.22;
    double pinUpper = 2.0;
    double pinLower = 2.0;
    double wheelAngle = 125.0;  // degrees, anticlockwise from +x

    double PitchRadius() const { return tipRadius - 0.1; }
    double WebZ(int k) const { return firstWebZ + throwPitch * k; }
    double ThrowZ(int k) const { return firstWebZ + throwPitch * (k + 0.5); }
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

void Circle(std::vector<V3>& out, V3 c, double r, bool aroundY, int n = 48)
{
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        out.push_back(aroundY ? V3{c.x + r * std::cos(a), c.y, c.z + r * std::sin(a)}
                              : V3{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z});
    }
}

// Silhouette points of piston k: rims of its crown and its skirt.
std::vector<V3> PistonPoints(const Mechanism& m, int k, double theta)
{
    const V3 cp = CrankPin(m, theta);
    const PistonPlace p = kPistons[static_cast<std::size_t>(k)];
    const double pin = cp.y + p.up * (p.up > 0 ? m.pinUpper : m.pinLower);
    const double inner = pin + p.up * m.stem;
    const double crown = inner + p.up * m.pistonHeight;
    const V3 axis{p.side > 0 ? m.sideNear : -m.sideFar, 0, m.ThrowZ(k) - m.pistonAhead};
    std::vector<V3> pts;
    Circle(pts, {axis.x, crown, axis.z}, m.pistonRadius, true);
    Circle(pts, {axis.x, inner, axis.z}, m.pistonRadius, true);
    return pts;
}

// Points of everything else (their outer silhouettes).
std::vector<V3> OtherPoints(const Mechanism& m, double theta)
{
    std::vector<V3> pts;
    Circle(pts, {0, 0, m.faceZ}, m.tipRadius, false);
    Circle(pts, {0, 0, m.teethBackZ}, m.tipRadius, false);
    const double wa = Rad(m.wheelAngle);
    const V3 wc{2 * m.PitchRadius() * std::cos(wa), 2 * m.PitchRadius() * std::sin(wa), 0};
    Circle(pts, {wc.x, wc.y, m.wheelFrontZ}, m.tipRadius, false);
    Circle(pts, {wc.x, wc.y, m.teethBackZ}, m.tipRadius, false);
    Circle(pts, {wc.x, wc.y, m.hubFrontZ}, m.hubRadius, false);
    const V3 web = 0.5 * CrankPin(m, theta);
    for (int k = 0; k < 5; ++k) {
        // the webs' edges are rounded off by 0.03
        Circle(pts, {web.x, web.y, m.WebZ(k) - m.webHalf + 0.03}, m.webRadius, false);
        Circle(pts, {web.x, web.y, m.WebZ(k) + m.webHalf - 0.03}, m.webRadius, false);
    }
    Circle(pts, {0, 0, m.WebZ(4) + m.webHalf}, m.endRadius, false);
    Circle(pts, {0, 0, m.endBackZ}, m.endRadius, false);
    const V3 cp = CrankPin(m, theta);
    for (int k = 0; k < 4; ++k) {
        const PistonPlace p = kPistons[static_cast<std::size_t>(k)];
        const double pin = p.up * (p.up > 0 ? m.pinUpper : m.pinLower);
        const double x = p.side > 0 ? m.sideNear : -m.sideFar;
        const double z = m.ThrowZ(k);
        // The link: a frame round the slot in which the crank pin runs, and
        // an eye round the piston's pin and its bearing.
        const double hx = m.crank + m.crankPinRadius + m.slotMargin;
        const double hy = m.crankPinRadius + m.slotMargin;
        for (double dz : {-m.linkHalf, m.linkHalf}) {
            for (double sx : {-1.0, 1.0})  // the frame's rounded ends
                Circle(pts, {sx * (hx - hy), cp.y, z + dz}, hy, false, 16);
            Circle(pts, {x, cp.y + pin, z + dz}, m.bearingRadius + m.slotMargin, false, 16);
        }
    }
    return pts;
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
    // Width of a pixel against its height, a hair off 1 where that lets the
    // drawing meet its columns and rows at once.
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
    Circle(disc, {0, 0, m.faceZ}, m.tipRadius - 0.05, false, 90);
    Circle(disc, {0, 0, m.teethBackZ}, m.tipRadius - 0.2, false, 90);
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
    for (V3 p : PistonPoints(m, 1, theta)) {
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
    double discDisparity = 0, farDisparity = 0;
    double peek8 = 0, peek9 = 0;
    double otherTop = 1e9, otherBottom = -1e9;
    Pixel nearUpper, farUpper;  // crown centres in frame 13, right eye
    double nearest = 0;         // largest disparity anywhere
};

Figures Measure(const Mechanism& m, const Rig& g)
{
    Figures fg;
    const Camera re = Eye(g, +1), le = Eye(g, -1);
    for (int f = 1; f <= 24; ++f) {
        const double th = 15.0 * (f - 1);
        for (int e = 0; e < 2; ++e) {
            const Camera& c = e == 0 ? re : le;
            Box& all = e == 0 ? fg.right : fg.left;
            const Box others = Extent(c, OtherPoints(m, th));
            all.Add({others.left, others.top});
            all.Add({others.right, others.bottom});
            double restTop = others.top, restBottom = others.bottom;
            for (int k = 0; k < 4; ++k) {
                const Box b = Extent(c, PistonPoints(m, k, th));
                all.Add({b.left, b.top});
                all.Add({b.right, b.bottom});
                if (e == 0 && k == 3) fg.top[f] = b.top;
                if (e == 0 && k == 0) fg.foot[f] = b.bottom;
                if (k != 3) restTop = std::min(restTop, b.top);
                if (k != 0) restBottom = std::max(restBottom, b.bottom);
            }
            fg.otherTop = std::min(fg.otherTop, restTop);
            fg.otherBottom = std::max(fg.otherBottom, restBottom);
        }
    }
    const V3 discCentre{0, 0, m.faceZ};
    fg.discDisparity = Project(le, discCentre).col + 512 - Project(re, discCentre).col;
    // The farther lower piston's axis, half way up its body, in frame 1.
    const V3 far{-m.sideFar, -m.crank - m.pinLower - m.stem - m.pistonHeight / 2,
                 m.ThrowZ(1) - m.pistonAhead};
    fg.farDisparity = Project(le, far).col + 512 - Project(re, far).col;
    {
        const V3 cp = CrankPin(m, 180);
        const double crown = cp.y + m.pinUpper + m.stem + m.pistonHeight;
        fg.nearUpper = Project(re, {m.sideNear, crown, m.ThrowZ(2) - m.pistonAhead});
        fg.farUpper = Project(re, {-m.sideFar, crown, m.ThrowZ(3) - m.pistonAhead});
    }
    for (double th : {0.0, 90.0, 180.0, 270.0}) {
        std::vector<V3> pts = OtherPoints(m, th);
        for (int k = 0; k < 4; ++k)
            for (V3 p : PistonPoints(m, k, th)) pts.push_back(p);
        for (V3 p : pts)
            fg.nearest = std::max(fg.nearest, Project(le, p).col + 512 - Project(re, p).col);
    }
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
    for (double pin : {m.pinUpper, m.pinLower}) {
        // Nearest approach: the crank pin turned away from the piston, the
        // web's centre half way to it.
        const double inner = pin + m.stem - m.crank;
        const double web = m.webRadius - 0.5 * m.crank;
        for (double side : {m.sideNear, m.sideFar})
            if (side - m.pistonRadius < m.webRadius + 0.5 * m.crank + gap)
                c += 100 * Over(web + gap - inner);
        c += 100 * Over(m.bearingRadius + m.slotMargin + gap - m.stem);
        c += 100 * Over(2 * (m.crankPinRadius + m.slotMargin) + 0.1 - pin);
    }
    return c;
}

// Squared misses of the layout.  With `stereo` false the rig's single
// central camera is fitted to the mean columns of the two views.
double Cost(const Mechanism& m, const Rig& g, bool stereo)
{
    const Figures f = Measure(m, g);
    double c = 0;
    c += 4 * (Sq(f.top[13] - 73) + Sq(f.top[1] - 210));
    c += 4 * (Sq(f.foot[1] - 743.6) + Sq(f.foot[13] - 618.6));
    if (stereo) {
        c += 4 * (Sq(f.right.left - 62) + Sq(f.right.right - 484));
        c += 4 * (Sq(f.left.left - 34) + Sq(f.left.right - 458));
        c += Sq(f.discDisparity - 510) + Sq(f.farDisparity - 465);
    } else {
        c += Sq(f.right.left - 48) + Sq(f.right.right - 471);
    }
    c += 4 * Over(f.peek9 + 2.5) + 4 * Over(2 - f.peek8);
    // The piston crown and foot must be the drawing's extremes.
    c += 4 * Over(78 - f.otherTop) + 4 * Over(f.otherBottom - 733);
    // The nearer upper piston shows clearly lower and to the right.
    c += 4 * Over(f.farUpper.row + 25 - f.nearUpper.row) +
         4 * Over(f.farUpper.col + 25 - f.nearUpper.col);
    // Pure sine on the picture, too, for both ends of the drawing.
    for (int k = 1; k <= 24; ++k) {
        const double th = Rad(15.0 * (k - 13));
        const double top = f.top[k] - (f.top[13] + (f.top[1] - f.top[13]) * (1 - std::cos(th)) / 2);
        const double foot =
            f.foot[k] - (f.foot[13] + (f.foot[1] - f.foot[13]) * (1 - std::cos(th)) / 2);
        c += 4 * (Sq(top) + Sq(foot)) +
             40 * (Over(std::abs(top) - 0.8) + Over(std::abs(foot) - 0.8));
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
    const double zDisc = Dot(V3{0, 0, m.faceZ} - c, dh);
    // the farther lower piston's axis, half way up its body, in frame 1
    const double mid = -m.crank - m.pinLower - m.stem - m.pistonHeight / 2;
    const double zFar = Dot(V3{-m.sideFar, mid, m.ThrowZ(1) - m.pistonAhead} - c, dh);
    const double k = 768 / g.aspect * g.focal;
    g.separation = (510.0 - 465.0) / (k * (1 / zDisc - 1 / zFar));
    g.convergence = 1 / (1 / zDisc + (512.0 - 510.0) / (k * g.separation));
}

void ApplyCentre(const std::vector<double>& p, Mechanism& m, Rig& g)
{
    g.yaw = p[0], g.pitch = p[1], g.cx = p[2], g.cy = p[3], g.cz = p[4], g.focal = p[5];
    m.sideNear = p[6], m.pinUpper = p[7], m.pinLower = p[8], m.wheelAngle = p[9];
    m.sideFar = p[10];
    g.aspect = p[11];
    FitStereo(m, g);
}

bool Plausible(const Mechanism& m, const Rig& g)
{
    return std::abs(g.aspect - 1) <= 0.025 && m.sideNear >= 0.3 && m.sideFar >= 0.3 &&
           g.convergence > 5 && g.separation >= 0 && m.wheelAngle >= 95 && m.wheelAngle <= 165 &&
           g.pitch >= 8 && g.yaw >= 10 && g.yaw <= 70 && std::abs(m.pinUpper - m.pinLower) <= 0.6;
}

double Preference(const Mechanism& m, const Rig& g)
{
    // A view well above and to the side of the shaft.
    return Clash(m) + Over(16 - g.pitch) + Over(25 - g.yaw);
}

void WriteVector(std::FILE* f, const char* name, V3 v)
{
    std::fprintf(f, "#declare %s = <%.9f, %.9f, %.9f>;\n", name, v.x, v.y, v.z);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.inc\n", argv[0]);
        return 2;
    }
    // The fit has many shallow valleys: start it from several places at
    // once (each start is deterministic) and keep the best.
    const std::vector<std::vector<double>> starts{
        {48.0, 22.83, 16.78, 10.59, -14.20, 2.402, 0.6595, 1.927, 1.327, 140.93, 1.9755, 1.0249},
        {45, 22, 13.2, 8.6, -12.0, 1.9, 1.1, 2.0, 1.5, 144, 2.0, 1.0},
        {45.25, 21.44, 11.51, 7.27, -10.58, 1.698, 1.091, 1.978, 1.378, 134.4, 1.779, 1.0},
        {46.73, 22.83, 15.34, 10.0, -13.61, 2.233, 0.5419, 2.0, 1.403, 144.05, 1.93, 1.025},
        {45, 18, 14.0, 7.0, -13.0, 2.0, 1.4, 1.2, 1.2, 130, 1.9, 1.0},
        {50, 26, 15.0, 10.0, -12.0, 2.2, 0.9, 1.6, 1.2, 140, 2.3, 1.0},
        {44.92, 22.13, 11.25, 7.47, -10.54, 1.702, 0.9135, 1.967, 1.367, 145.0, 1.781, 1.025},
        {48.6, 21.18, 11.73, 6.97, -9.37, 1.642, 0.8445, 1.98, 1.38, 139.9, 2.014, 1.0}};
    const std::vector<double> step{5, 4, 3, 3, 3, 0.3, 0.3, 0.3, 0.3, 10, 0.3, 0.01};
    const Mechanism base;
    auto costOf = [&](const std::vector<double>& q, bool stereo) {
        Mechanism mm = base;
        Rig gg;
        ApplyCentre(q, mm, gg);
        if (!Plausible(mm, gg)) return 1e12;
        return Cost(mm, gg, stereo) + Preference(mm, gg);
    };
    std::vector<std::vector<double>> found(starts.size());
    std::vector<double> costs(starts.size());
    {
        std::vector<std::thread> workers;
        for (std::size_t i = 0; i < starts.size(); ++i)
            workers.emplace_back([&, i] {
                // First the central camera and the mechanism's free sizes,
                // then all of it against both views' columns, the eyes
                // placed for the disparities.
                std::vector<double> p = starts[i];
                auto centre = [&](const std::vector<double>& q) { return costOf(q, false); };
                auto full = [&](const std::vector<double>& q) { return costOf(q, true); };
                for (int round = 0; round < 5; ++round) p = Minimise(centre, p, step, 1200);
                for (int round = 0; round < 5; ++round) p = Minimise(full, p, step, 1200);
                found[i] = p;
                costs[i] = full(p);
            });
        for (auto& w : workers) w.join();
    }
    std::size_t best = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::printf("start %zu cost %.3f\n", i, costs[i]);
        if (costs[i] < costs[best]) best = i;
    }
    Mechanism m = base;
    Rig g;
    ApplyCentre(found[best], m, g);
    const Figures f = Measure(m, g);
    std::printf("cost %.4f\n", Cost(m, g, true));
    std::printf("aspect %.5f\n", g.aspect);
    std::printf("rig yaw %.4f pitch %.4f centre %.4f %.4f %.4f focal %.4f sep %.4f conv %.4f\n",
                g.yaw, g.pitch, g.cx, g.cy, g.cz, g.focal, g.separation, g.convergence);
    std::printf("mechanism side near %.4f far %.4f pinUpper %.4f pinLower %.4f wheelAngle %.3f\n",
                m.sideNear, m.sideFar, m.pinUpper, m.pinLower, m.wheelAngle);
    for (int k = 1; k <= 24; ++k)
        std::printf("frame %2d top %7.2f foot %7.2f\n", k, f.top[k], f.foot[k]);
    std::printf("right eye cols %.2f..%.2f rows %.2f..%.2f\n", f.right.left, f.right.right,
                f.right.top, f.right.bottom);
    std::printf("left eye cols %.2f..%.2f rows %.2f..%.2f\n", f.left.left, f.left.right, f.left.top,
                f.left.bottom);
    std::printf("others rows %.2f..%.2f\n", f.otherTop, f.otherBottom);
    std::printf("nearest disparity %.2f\n", f.nearest);
    std::printf("disparity disc %.2f far %.2f; peek frame 8 %.2f frame 9 %.2f\n", f.discDisparity,
                f.farDisparity, f.peek8, f.peek9);

    {
        const Camera re = Eye(g, +1);
        Box pist[4], wheel, disc, shaft, links;
        for (int fr = 1; fr <= 24; ++fr) {
            const double th = 15.0 * (fr - 1);
            for (int k = 0; k < 4; ++k) {
                const Box b = Extent(re, PistonPoints(m, k, th));
                pist[k].Add({b.left, b.top});
                pist[k].Add({b.right, b.bottom});
            }
            const std::vector<V3> o = OtherPoints(m, th);
            for (std::size_t i = 0; i < o.size(); ++i) {
                const Pixel px = Project(re, o[i]);
                (i < 96                             ? disc
                 : i < 240                          ? wheel
                 : i < o.size() - 4 * (2 * 32 + 32) ? shaft
                                                    : links)
                    .Add(px);
            }
        }
        auto show = [](const char* n, const Box& b) {
            std::printf("  %-8s cols %7.1f..%7.1f rows %7.1f..%7.1f\n", n, b.left, b.right, b.top,
                        b.bottom);
        };
        for (int k = 0; k < 4; ++k) show(("piston" + std::to_string(k)).c_str(), pist[k]);
        show("disc", disc), show("wheel", wheel), show("shaft", shaft), show("links", links);
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    std::fprintf(out, "// Written by frame_layout: cameras and layout sizes. Do not edit.\n");
    std::fprintf(out, "#declare Crank = %.9f;\n#declare TipRadius = %.9f;\n", m.crank, m.tipRadius);
    std::fprintf(out, "#declare PitchRadius = %.9f;\n", m.PitchRadius());
    std::fprintf(out, "#declare FaceZ = %.9f;\n#declare TeethBackZ = %.9f;\n", m.faceZ,
                 m.teethBackZ);
    std::fprintf(out, "#declare WheelFrontZ = %.9f;\n#declare HubFrontZ = %.9f;\n", m.wheelFrontZ,
                 m.hubFrontZ);
    std::fprintf(out, "#declare HubRadius = %.9f;\n", m.hubRadius);
    std::fprintf(out, "#declare WebRadius = %.9f;\n#declare WebHalf = %.9f;\n", m.webRadius,
                 m.webHalf);
    std::fprintf(out, "#declare FirstWebZ = %.9f;\n#declare ThrowPitch = %.9f;\n", m.firstWebZ,
                 m.throwPitch);
    std::fprintf(out, "#declare EndRadius = %.9f;\n#declare EndBackZ = %.9f;\n", m.endRadius,
                 m.endBackZ);
    std::fprintf(out, "#declare PistonRadius = %.9f;\n#declare PistonHeight = %.9f;\n",
                 m.pistonRadius, m.pistonHeight);
    std::fprintf(out, "#declare Stem = %.9f;\n#declare PistonAhead = %.9f;\n", m.stem,
                 m.pistonAhead);
    std::fprintf(out, "#declare BearingRadius = %.9f;\n#declare LinkHalf = %.9f;\n",
                 m.bearingRadius, m.linkHalf);
    std::fprintf(out, "#declare SlotMargin = %.9f;\n", m.slotMargin);
    std::fprintf(out, "#declare CrankPinRadius = %.9f;\n", m.crankPinRadius);
    std::fprintf(out, "#declare SideNear = %.9f;\n#declare SideFar = %.9f;\n", m.sideNear,
                 m.sideFar);
    std::fprintf(out, "#declare PinUpper = %.9f;\n#declare PinLower = %.9f;\n", m.pinUpper,
                 m.pinLower);
    std::fprintf(out, "#declare WheelAngle = %.9f;\n", m.wheelAngle);
    const Camera re = Eye(g, +1), le = Eye(g, -1);
    WriteVector(out, "RightEyeLocation", re.location);
    WriteVector(out, "RightEyeRight", re.right);
    WriteVector(out, "RightEyeUp", re.up);
    WriteVector(out, "RightEyeDirection", re.direction);
    WriteVector(out, "LeftEyeLocation", le.location);
    WriteVector(out, "LeftEyeRight", le.right);
    WriteVector(out, "LeftEyeUp", le.up);
    WriteVector(out, "LeftEyeDirection", le.direction);
    WriteVector(out, "ViewCentre", (0.5 * (re.location + le.location)));
    std::fclose(out);
    return 0;
}
