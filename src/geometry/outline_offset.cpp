#include "geometry/outline_offset.h"

#include <algorithm>
#include <cmath>

namespace {

struct vec {
    double x, y;
};

vec sub(curve_point a, curve_point b) { return vec{a.x - b.x, a.y - b.y}; }
curve_point add(curve_point p, vec v, double k) {
    return curve_point{p.x + k * v.x, p.y + k * v.y};
}
bool same(curve_point a, curve_point b) { return a.x == b.x && a.y == b.y; }

vec unit(vec v) {
    double l = std::hypot(v.x, v.y);
    return l == 0 ? vec{0, 0} : vec{v.x / l, v.y / l};
}

// The normal to the right of travel on the screen: away from the ink.
vec away(vec t) { return vec{-t.y, t.x}; }

// How far the ink's edge lies beside an edge of direction t through cell
// centres: half a unit along the nearer grid axis, which is half a unit
// across a horizontal or vertical edge and less across a slanted one (a
// staircase of cells reaches half a unit past its centres' line along the
// axis it steps in, so its edge on average lies 0.5 * max(|tx|, |ty|) away).
double edge_distance(vec t, double half) { return half * std::max(std::fabs(t.x), std::fabs(t.y)); }

// The corner where the offset lines beside unit normals a and b meet, at
// distances da and db: the miter m with m . a = da and m . b = db. Normals
// that are nearly the same give the plain offset.
vec miter(vec a, double da, vec b, double db) {
    double det = a.x * b.y - a.y * b.x;
    if (std::fabs(det) < 1e-9) {
        double d = (da + db) / 2;
        vec m{a.x + b.x, a.y + b.y};
        double l = std::hypot(m.x, m.y);
        return l == 0 ? vec{a.x * da, a.y * da} : vec{m.x / l * d, m.y / l * d};
    }
    return vec{(da * b.y - db * a.y) / det, (db * a.x - da * b.x) / det};
}

double length(vec v) { return std::hypot(v.x, v.y); }

// Unit directions in which a segment leaves its start and arrives at its
// end; zero for a segment of no length.
vec leaving(const curve_segment& s) {
    if (s.kind != curve_kind::line) {
        if (!same(s.c1, s.from)) return unit(sub(s.c1, s.from));
        if (s.kind == curve_kind::cubic && !same(s.c2, s.from)) return unit(sub(s.c2, s.from));
    }
    return unit(sub(s.to, s.from));
}

vec arriving(const curve_segment& s) {
    if (s.kind == curve_kind::cubic) {
        if (!same(s.c2, s.to)) return unit(sub(s.to, s.c2));
        if (!same(s.c1, s.to)) return unit(sub(s.to, s.c1));
    } else if (s.kind == curve_kind::quadratic && !same(s.c1, s.to)) {
        return unit(sub(s.to, s.c1));
    }
    return unit(sub(s.to, s.from));
}

bool empty_segment(const curve_segment& s) {
    return same(s.from, s.to) &&
           (s.kind == curve_kind::line ||
            (same(s.c1, s.from) && (s.kind == curve_kind::quadratic || same(s.c2, s.from))));
}

curve_segment line(curve_point a, curve_point b) {
    return curve_segment{curve_kind::line, a, a, b, b};
}

// Signed curvature of a cubic at end p whose control point is c and the
// next one e; positive where the curve turns to the right of travel (towards
// the offset side). Zero for a handle of no length.
double end_curvature(curve_point p, curve_point c, curve_point e) {
    vec a = sub(c, p), b = sub(e, c);
    double l = length(a);
    if (l == 0) return 0;
    return 2.0 / 3.0 * (a.x * b.y - a.y * b.x) / (l * l * l);
}

// The factor of a handle's length for an offset d beside curvature k: the
// radius 1 / k becomes 1 / k - d. Kept positive where the offset passes the
// centre of the bend.
double handle_scale(double k, double d) { return std::max(0.1, std::min(4.0, 1 - d * k)); }

// Moves a segment's control points off the ink, its ends left to the joints.
void offset_controls(curve_segment& s, double half) {
    if (s.kind == curve_kind::quadratic) {
        vec a = unit(sub(s.c1, s.from)), b = unit(sub(s.to, s.c1));
        if (length(a) == 0) a = b;
        if (length(b) == 0) b = a;
        vec m = miter(away(a), edge_distance(a, half), away(b), edge_distance(b, half));
        // Legs that fold back on each other have no useful miter: the control
        // point then keeps to the first leg's offset.
        if (!(length(m) <= MITER_LIMIT)) {
            double d = edge_distance(a, half);
            m = vec{away(a).x * d, away(a).y * d};
        }
        s.c1 = s.c2 = add(s.c1, m, 1);
    } else if (s.kind == curve_kind::cubic) {
        // Each control point goes with its end along the normal there; its
        // distance from the end grows with the curve's radius where the
        // offset side is the outside of the bend, and shrinks where it is the
        // inside, so an arc stays an arc.
        vec t1 = same(s.c1, s.from) ? leaving(s) : unit(sub(s.c1, s.from));
        vec t2 = same(s.c2, s.to) ? arriving(s) : unit(sub(s.to, s.c2));
        double d1 = edge_distance(t1, half), d2 = edge_distance(t2, half);
        vec h1 = sub(s.c1, s.from), h2 = sub(s.c2, s.to);
        double k1 = end_curvature(s.from, s.c1, s.c2), k2 = -end_curvature(s.to, s.c2, s.c1);
        s.c1 = add(add(s.from, h1, handle_scale(k1, d1)), away(t1), d1);
        s.c2 = add(add(s.to, h2, handle_scale(k2, d2)), away(t2), d2);
    }
}

vec cubic_tangent(const curve_segment& s, double t) {
    const double u = 1 - t;
    return vec{3 * (u * u * (s.c1.x - s.from.x) + 2 * u * t * (s.c2.x - s.c1.x) +
                    t * t * (s.to.x - s.c2.x)),
               3 * (u * u * (s.c1.y - s.from.y) + 2 * u * t * (s.c2.y - s.c1.y) +
                    t * t * (s.to.y - s.c2.y))};
}

// The offset of a cubic between its new ends from and to: the handles keep
// the directions of the original's, and their lengths are fitted (least
// squares) to points of the original offset by the edge distance of their
// own tangent. False where the fit is ill-posed (then the handles are moved
// as offset_controls does).
bool fit_offset_cubic(const curve_segment& s, curve_point from, curve_point to, double half,
                      curve_segment& out) {
    vec t0 = leaving(s), t3 = arriving(s);
    if (length(t0) == 0 || length(t3) == 0) return false;
    double m11 = 0, m12 = 0, m22 = 0, r1 = 0, r2 = 0;
    for (int k = 1; k < 8; ++k) {
        const double t = k / 8.0, u = 1 - t;
        vec tangent = unit(cubic_tangent(s, t));
        if (length(tangent) == 0) continue;
        curve_point q = add(curve_at(s, t), away(tangent), edge_distance(tangent, half));
        const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        vec rest{q.x - (b0 + b1) * from.x - (b2 + b3) * to.x,
                 q.y - (b0 + b1) * from.y - (b2 + b3) * to.y};
        const double dot = t0.x * t3.x + t0.y * t3.y;
        m11 += b1 * b1;
        m12 -= b1 * b2 * dot;
        m22 += b2 * b2;
        r1 += b1 * (t0.x * rest.x + t0.y * rest.y);
        r2 -= b2 * (t3.x * rest.x + t3.y * rest.y);
    }
    const double det = m11 * m22 - m12 * m12;
    if (!(std::fabs(det) > 1e-9 * m11 * m22)) return false;
    const double a = (r1 * m22 - r2 * m12) / det, b = (m11 * r2 - m12 * r1) / det;
    if (!(a > 0 && b > 0)) return false;
    out = curve_segment{curve_kind::cubic, from, add(from, t0, a), add(to, t3, -b), to};
    return true;
}

placed_contour offset(const placed_contour& centre, double half) {
    // Segments of no length have no direction; the joints are found between
    // the others.
    std::vector<curve_segment> segs;
    std::vector<uint8_t> smooth;
    for (size_t i = 0; i < centre.segments.size(); ++i)
        if (!empty_segment(centre.segments[i])) {
            segs.push_back(centre.segments[i]);
            smooth.push_back(centre.smooth[i]);
        }
    placed_contour out;
    if (segs.empty()) {
        // A lone point: the square of its cell.
        if (centre.segments.empty()) return out;
        curve_point c = centre.segments[0].from;
        const double d = half;
        curve_point corners[4] = {
            {c.x - d, c.y - d}, {c.x - d, c.y + d}, {c.x + d, c.y + d}, {c.x + d, c.y - d}};
        for (int k = 0; k < 4; ++k) {
            out.segments.push_back(line(corners[k], corners[(k + 1) % 4]));
            out.smooth.push_back(0);
        }
        return out;
    }

    const size_t n = segs.size();
    // For every joint j (at segs[j].from): where the arriving segment ends,
    // where the leaving one starts, and the cap or bevel lines between them.
    struct joint {
        curve_point end_in, start_out;
        std::vector<curve_point> between;  // line ends from end_in to start_out
    };
    std::vector<joint> joints(n);
    for (size_t j = 0; j < n; ++j) {
        const curve_segment& in = segs[(j + n - 1) % n];
        const curve_segment& out_seg = segs[j];
        curve_point p = out_seg.from;
        vec a = arriving(in), b = leaving(out_seg);
        vec na = away(a), nb = away(b);
        double da = edge_distance(a, half), db = edge_distance(b, half);
        double dot = a.x * b.x + a.y * b.y, cross = a.x * b.y - a.y * b.x;
        joint& jt = joints[j];
        if (dot < 0 && std::fabs(cross) < 1e-12) {
            // Turning back: a square cap half a unit beyond the point. A line
            // on either side simply runs on to the cap's corner.
            curve_point c1 = add(add(p, na, da), a, da), c2 = add(add(p, nb, da), a, da);
            jt.end_in = in.kind == curve_kind::line ? c1 : add(p, na, da);
            jt.start_out = out_seg.kind == curve_kind::line ? c2 : add(p, nb, da);
            if (in.kind != curve_kind::line) jt.between.push_back(c1);
            jt.between.push_back(c2);
            if (out_seg.kind != curve_kind::line) jt.between.push_back(jt.start_out);
        } else {
            vec m = miter(na, da, nb, db);
            if (length(m) > MITER_LIMIT) {
                jt.end_in = add(p, na, da);
                jt.start_out = add(p, nb, db);
                jt.between.push_back(jt.start_out);
            } else {
                jt.end_in = jt.start_out = add(p, m, 1);
            }
        }
    }
    for (size_t j = 0; j < n; ++j) {
        const joint& jt = joints[j];
        // The lines of joint j come before segment j.
        curve_point at = jt.end_in;
        for (curve_point q : jt.between) {
            out.segments.push_back(line(at, q));
            out.smooth.push_back(0);
            at = q;
        }
        curve_segment s = segs[j];
        const curve_point from = jt.start_out, to = joints[(j + 1) % n].end_in;
        if (s.kind != curve_kind::cubic || !fit_offset_cubic(segs[j], from, to, half, s))
            offset_controls(s, half);
        s.from = from;
        s.to = to;
        if (s.kind == curve_kind::line) s.c1 = s.from, s.c2 = s.to;
        out.segments.push_back(s);
        out.smooth.push_back(jt.between.empty() ? smooth[j] : 0);
    }
    return out;
}

}  // namespace

placed_contour place_contour(const std::vector<control_point>& points, outline_place place) {
    placed_contour out;
    if (points.empty()) return out;
    out.segments = contour_curves(points);
    for (size_t i = 0; i < out.segments.size(); ++i)
        out.smooth.push_back(smooth_at(points, out.segments, i) ? 1 : 0);
    if (place == outline_place::drawn) return out;
    for (curve_segment& s : out.segments)
        for (curve_point* p : {&s.from, &s.c1, &s.c2, &s.to}) {
            p->x += 0.5;
            p->y += 0.5;
        }
    if (place == outline_place::centre_line) return out;
    return offset(out, INK_EDGE_OFFSET);
}

double placed_area(const placed_contour& contour) {
    // Green's theorem: the area is the integral of (x y' - y x') / 2 along
    // the outline, a polynomial of degree 5 at most over each segment, which
    // three-point Gauss-Legendre quadrature integrates exactly.
    static const double nodes[3] = {0.5 - 0.5 * 0.7745966692414834, 0.5,
                                    0.5 + 0.5 * 0.7745966692414834};
    static const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
    double twice = 0;
    for (const curve_segment& s : contour.segments)
        for (int k = 0; k < 3; ++k) {
            const double t = nodes[k];
            curve_point p = curve_at(s, t);
            // The derivative in closed form per kind.
            double dx = 0, dy = 0;
            const double u = 1 - t;
            switch (s.kind) {
                case curve_kind::line:
                    dx = s.to.x - s.from.x;
                    dy = s.to.y - s.from.y;
                    break;
                case curve_kind::quadratic:
                    dx = 2 * (u * (s.c1.x - s.from.x) + t * (s.to.x - s.c1.x));
                    dy = 2 * (u * (s.c1.y - s.from.y) + t * (s.to.y - s.c1.y));
                    break;
                case curve_kind::cubic:
                    dx = 3 * (u * u * (s.c1.x - s.from.x) + 2 * u * t * (s.c2.x - s.c1.x) +
                              t * t * (s.to.x - s.c2.x));
                    dy = 3 * (u * u * (s.c1.y - s.from.y) + 2 * u * t * (s.c2.y - s.c1.y) +
                              t * t * (s.to.y - s.c2.y));
                    break;
            }
            twice += weights[k] * (p.x * dy - p.y * dx);
        }
    // The screen's y runs downward: counter-clockwise on the screen is
    // clockwise in the integral's axes.
    return -twice / 2;
}
