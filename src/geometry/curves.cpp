/*
 * Turns a closed contour of grid points into lines and quadratic and cubic Bezier segments, then
 * evaluates those segments and tests how they join. contour_curves makes one segment per point,
 * running from point i to point i + 1 and wrapping at the end, with its shape taken from the
 * point's kind and the points around it. smooth_at depends on that numbering: it reads the
 * segments and the kinds of the points by the same index, so both vectors must describe the same
 * contour.
 */
#include "geometry/curves.h"

#include <cmath>
#include <cstdlib>

#include "model/guide_point.h"

namespace {

struct grid_point {
    int x, y;
};

// The index wraps, so callers write i + n - 1 for the previous point and avoid unsigned underflow
// at i = 0. pts must not be empty.
grid_point at(const std::vector<control_point>& pts, size_t i) {
    const control_point& p = pts[i % pts.size()];
    return grid_point{p.x, p.y};
}

int kind_of(const std::vector<control_point>& pts, size_t i) {
    return pts[i % pts.size()].kind & SEG_KIND_MASK;
}

int chebyshev(int vx, int vy) { return std::max(std::abs(vx), std::abs(vy)); }

curve_point real(grid_point p) { return curve_point{double(p.x), double(p.y)}; }

curve_segment line(grid_point a, grid_point b) {
    curve_point pa = real(a), pb = real(b);
    return curve_segment{curve_kind::line, pa, pa, pb, pb};
}

// The quadratic between S and E leaving S along G -> S with its control
// point at Chebyshev distance |E - S| / 2 from S; from and to in contour order.
curve_segment quadratic(grid_point g, grid_point s, grid_point e, bool backward) {
    int m = chebyshev(s.x - g.x, s.y - g.y);
    // With G on S there is no direction to leave along, and m would divide by zero.
    if (m == 0) return backward ? line(e, s) : line(s, e);
    double half_chord = chebyshev(e.x - s.x, e.y - s.y) / 2.0;
    // For G (0, 0), S (4, 0) and E (8, 6), m is 4 and half_chord 3, so the control point is (7,
    // 0).
    curve_point c{s.x + (s.x - g.x) * half_chord / m, s.y + (s.y - g.y) * half_chord / m};
    curve_segment out{curve_kind::quadratic, real(s), c, c, real(e)};
    // Swapping the ends is enough to reverse the curve, as both controls are the same point.
    if (backward) std::swap(out.from, out.to);
    return out;
}

// The Hermite curve from P0 to P1 with tangents along P1 - A and B - P0,
// each scaled to the chord's Chebyshev length, as a cubic Bezier.
curve_segment cubic(grid_point a, grid_point p0, grid_point p1, grid_point b) {
    int ta = chebyshev(p1.x - a.x, p1.y - a.y);
    int tb = chebyshev(b.x - p0.x, b.y - p0.y);
    if (ta == 0 || tb == 0) return line(p0, p1);
    double chord = chebyshev(p1.x - p0.x, p1.y - p0.y);
    // For A (0, 0), P0 (6, 0), P1 (12, 6) and B (12, 12) the chord is 6, t0 is (6, 3) and t1 is
    // (3, 6); a third of each gives the controls (8, 1) and (11, 4).
    curve_point t0{(p1.x - a.x) * chord / ta, (p1.y - a.y) * chord / ta};
    curve_point t1{(b.x - p0.x) * chord / tb, (b.y - p0.y) * chord / tb};
    return curve_segment{curve_kind::cubic,
                         real(p0),
                         {p0.x + t0.x / 3, p0.y + t0.y / 3},
                         {p1.x - t1.x / 3, p1.y - t1.y / 3},
                         real(p1)};
}

// Direction in which a segment leaves its start and arrives at its end.
curve_point leaving(const curve_segment& s) {
    const curve_point* c = s.kind == curve_kind::line ? &s.to : &s.c1;
    // A control lying on the start gives no direction, so the next point along is used; the result
    // is (0, 0) when all coincide, which smooth_at refuses.
    if (s.kind == curve_kind::cubic && c->x == s.from.x && c->y == s.from.y) c = &s.c2;
    if (c->x == s.from.x && c->y == s.from.y) c = &s.to;
    return curve_point{c->x - s.from.x, c->y - s.from.y};
}

curve_point arriving(const curve_segment& s) {
    const curve_point* c = s.kind == curve_kind::line ? &s.from : &s.c2;
    if (s.kind == curve_kind::cubic && c->x == s.to.x && c->y == s.to.y) c = &s.c1;
    if (c->x == s.to.x && c->y == s.to.y) c = &s.from;
    return curve_point{s.to.x - c->x, s.to.y - c->y};
}

}  // namespace

std::vector<curve_segment> contour_curves(const std::vector<control_point>& points) {
    std::vector<curve_segment> out;
    const size_t n = points.size();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        grid_point pp = at(points, i + n - 1), p = at(points, i), nx = at(points, i + 1),
                   nn = at(points, i + 2);
        switch (kind_of(points, i)) {
            case SEG_LINE:
                out.push_back(line(p, nx));
                break;
            case SEG_SMOOTH_FORWARD:
            case SEG_SMOOTH_BACKWARD: {
                const SegmentSurroundings around{{pp.x, pp.y},
                                                 {p.x, p.y},
                                                 {nx.x, nx.y},
                                                 {nn.x, nn.y},
                                                 uint8_t(kind_of(points, i + n - 1)),
                                                 uint8_t(kind_of(points, i + 1))};
                const GridPoint g = guide_point(uint8_t(kind_of(points, i)), around);
                if (kind_of(points, i) == SEG_SMOOTH_FORWARD)
                    out.push_back(quadratic({g.x, g.y}, p, nx, false));
                else
                    out.push_back(quadratic({g.x, g.y}, nx, p, true));
                break;
            }
            default:
                out.push_back(cubic(pp, p, nx, nn));
                break;
        }
    }
    return out;
}

curve_point curve_at(const curve_segment& s, double t) {
    // t runs from 0 at s.from to 1 at s.to and is not clamped.
    double u = 1 - t;
    switch (s.kind) {
        case curve_kind::line:
            return curve_point{u * s.from.x + t * s.to.x, u * s.from.y + t * s.to.y};
        case curve_kind::quadratic:
            return curve_point{u * u * s.from.x + 2 * u * t * s.c1.x + t * t * s.to.x,
                               u * u * s.from.y + 2 * u * t * s.c1.y + t * t * s.to.y};
        case curve_kind::cubic:
            return curve_point{u * u * u * s.from.x + 3 * u * u * t * s.c1.x +
                                   3 * u * t * t * s.c2.x + t * t * t * s.to.x,
                               u * u * u * s.from.y + 3 * u * u * t * s.c1.y +
                                   3 * u * t * t * s.c2.y + t * t * t * s.to.y};
    }
    return s.from;
}

bool smooth_at(const std::vector<control_point>& points, const std::vector<curve_segment>& curves,
               size_t i) {
    const size_t n = curves.size();
    if (n < 2 || i >= n) return false;
    const curve_segment& in = curves[(i + n - 1) % n];
    const curve_segment& out = curves[i];
    curve_point a = arriving(in), b = leaving(out);
    double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    if (la == 0 || lb == 0) return false;
    double dot = a.x * b.x + a.y * b.y;
    // A turn of 90 degrees or more is a corner whatever the kinds say.
    if (dot <= 0) return false;
    // The cross product is la * lb times the sine of the turn, so the tolerance applies to the
    // angle and not to the lengths.
    if (std::fabs(a.x * b.y - a.y * b.x) <= 1e-9 * la * lb) return true;
    // A curve that fell back to a line gets -1, so its stored kind cannot make the join smooth
    // below.
    int kin = in.kind == curve_kind::line ? -1 : kind_of(points, i + n - 1);
    int kout = out.kind == curve_kind::line ? -1 : kind_of(points, i);
    // These two pairs count as smooth even where the computed tangents differ, within the right
    // angle tested above.
    return (kin == SEG_SMOOTH_BOTH && kout == SEG_SMOOTH_FORWARD) ||
           (kin == SEG_SMOOTH_BACKWARD && kout == SEG_SMOOTH_BOTH);
}
