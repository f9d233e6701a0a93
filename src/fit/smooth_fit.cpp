// The fit follows the usual least-squares scheme for cubic Beziers: chord
// length parameters, end tangents taken from the boundary, the two handle
// lengths solved for, the parameters improved by Newton steps while the
// error is moderate, and a split at the worst point with a shared tangent
// there when it is not. A stretch that a straight line follows closely
// enough is a line. Every accepted piece is checked point by point against
// the boundary's cell edges.
#include "fit/smooth_fit.h"

#include <algorithm>
#include <cmath>

namespace {

struct V {
    double x, y;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(double k, V a) { return {k * a.x, k * a.y}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double len(V a) { return std::sqrt(dot(a, a)); }
V unit(V a) {
    const double l = len(a);
    return l > 0 ? (1.0 / l) * a : V{0, 0};
}

struct Cubic {
    V p0, p1, p2, p3;
    V at(double u) const {
        const double s = 1 - u;
        return (s * s * s) * p0 + (3 * s * s * u) * p1 + (3 * s * u * u) * p2 + (u * u * u) * p3;
    }
    V d1(double u) const {
        const double s = 1 - u;
        return (3 * s * s) * (p1 - p0) + (6 * s * u) * (p2 - p1) + (3 * u * u) * (p3 - p2);
    }
    V d2(double u) const {
        return (6 * (1 - u)) * (p2 - 2.0 * p1 + p0) + (6 * u) * (p3 - 2.0 * p2 + p1);
    }
};

// Distance from p to the segment a-b.
double to_segment(V p, V a, V b) {
    const V ab = b - a;
    const double l2 = dot(ab, ab);
    double t = l2 > 0 ? dot(p - a, ab) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return len(p - (a + t * ab));
}

// One closed boundary being fitted.
class Fitter {
  public:
    Fitter(const CellBoundary& b, int grid, const SmoothSettings& s)
        : s_(s), n_(int(b.corners.size())) {
        for (const CellCorner& c : b.corners) v_.push_back({double(c.x), double(c.y)});
        reach_ = s.reach > 0 ? s.reach : std::max(3, grid / 170);
        reach_ = std::min(reach_, std::max(1, n_ / 4));
    }

    placed_contour run(double scale) {
        scale_ = scale;
        std::vector<int> corners = find_corners();
        if (corners.empty()) {
            // A loop without corners: joined smoothly at four places.
            for (int k = 0; k < 4; ++k) corners.push_back(k * n_ / 4);
            smooth_joins_ = true;
        }
        const int m = int(corners.size());
        for (int i = 0; i < m; ++i) {
            const int a = corners[size_t(i)];
            int b = corners[size_t((i + 1) % m)];
            if (b <= a) b += n_;
            fit_span(a, b);
        }
        return std::move(out_);
    }

  private:
    V vertex(int k) const { return v_[size_t(((k % n_) + n_) % n_)]; }
    // The boundary point at position t along it: vertex floor(t) moved
    // toward the next by the fraction.
    V along(double t) const {
        const int k = int(std::floor(t));
        const double f = t - k;
        return vertex(k) + f * (vertex(k + 1) - vertex(k));
    }

    // Vertices where the boundary turns by at least corner_degrees between
    // the stretches of reach_ edges before and after, the largest turn
    // among its neighbours within reach_.
    std::vector<int> find_corners() const {
        std::vector<double> turn(size_t(n_), 0.0);
        const double limit = s_.corner_degrees * M_PI / 180.0;
        for (int k = 0; k < n_; ++k) {
            const V a = vertex(k) - vertex(k - reach_), b = vertex(k + reach_) - vertex(k);
            const double c = dot(unit(a), unit(b));
            turn[size_t(k)] = std::acos(std::clamp(c, -1.0, 1.0));
        }
        std::vector<int> out;
        for (int k = 0; k < n_; ++k) {
            const double t = turn[size_t(k)];
            if (t < limit) continue;
            // The boundary must turn at the vertex itself.
            const V in = vertex(k) - vertex(k - 1), on = vertex(k + 1) - vertex(k);
            if (in.x == on.x && in.y == on.y) continue;
            bool peak = true;
            for (int j = -reach_; j <= reach_ && peak; ++j) {
                if (j == 0) continue;
                const double u = turn[size_t(((k + j) % n_ + n_) % n_)];
                // Ties go to the first vertex.
                if (u > t || (u == t && j < 0)) peak = false;
            }
            if (peak) out.push_back(k);
        }
        return out;
    }

    // The tangent leaving position t forward (or arriving, backward),
    // from the boundary over reach_ edges.
    V tangent_out(int t, int end) const {
        const int k = std::min(t + reach_, end);
        return unit(vertex(k) - vertex(t));
    }
    V tangent_in(int t, int start) const {
        const int k = std::max(t - reach_, start);
        return unit(vertex(k) - vertex(t));
    }
    // The tangent through an inner position, both ways along the boundary.
    V tangent_through(int t, int start, int end) const {
        const int a = std::max(t - reach_, start), b = std::min(t + reach_, end);
        return unit(vertex(b) - vertex(a));
    }

    // The points fitted for the span of vertices a..b: the two ends and the
    // middle of every edge between.
    std::vector<V> span_points(int a, int b) const {
        std::vector<V> p;
        p.push_back(vertex(a));
        for (int k = a; k < b; ++k) p.push_back(0.5 * (vertex(k) + vertex(k + 1)));
        p.push_back(vertex(b));
        return p;
    }

    // The distance from p to the boundary's edges a..b, looked up around
    // the edge `near`.
    double to_boundary(V p, int a, int b, int near) const {
        const int window = reach_ * 2 + 4;
        double best = 1e18;
        const int lo = std::max(a, near - window), hi = std::min(b, near + window);
        for (int k = lo; k < hi; ++k) best = std::min(best, to_segment(p, vertex(k), vertex(k + 1)));
        if (best > s_.tolerance)
            for (int k = a; k < b; ++k)
                best = std::min(best, to_segment(p, vertex(k), vertex(k + 1)));
        return best;
    }

    // Every point of the curve within tolerance of the boundary's edges
    // a..b, the curve's parameter running along them.
    template <class At>
    bool keeps_to_boundary(At at, int a, int b) const {
        const int samples = std::max(8, 2 * (b - a));
        for (int i = 0; i <= samples; ++i) {
            const double u = double(i) / samples;
            const int near = a + int(u * (b - a));
            if (to_boundary(at(u), a, b, near) > s_.tolerance) return false;
        }
        return true;
    }

    void emit(const curve_segment& seg, bool smooth_start) {
        out_.segments.push_back(seg);
        out_.smooth.push_back(uint8_t(smooth_start));
    }
    curve_point scaled(V p) const { return {p.x * scale_, p.y * scale_}; }

    // Fits the span of vertices a..b (corners at both ends).
    void fit_span(int a, int b) {
        V t0 = tangent_out(a, b), t1 = tangent_in(b, a);
        if (smooth_joins_) {
            t0 = unit(vertex(a + reach_) - vertex(a - reach_));
            t1 = -1.0 * unit(vertex(b + reach_) - vertex(b - reach_));
        }
        fit_piece(a, b, t0, t1, smooth_joins_);
    }

    // Fits vertices a..b with the given end tangents (t1 pointing back from
    // b); smooth_start tells whether a is a smooth join.
    void fit_piece(int a, int b, V t0, V t1, bool smooth_start) {
        const V pa = vertex(a), pb = vertex(b);
        const std::vector<V> pts = span_points(a, b);
        // A line when it follows the boundary closely enough.
        double line_err = 0;
        for (const V& p : pts) line_err = std::max(line_err, to_segment(p, pa, pb));
        auto line_at = [&](double u) { return pa + u * (pb - pa); };
        if (line_err <= s_.fit_tolerance && keeps_to_boundary(line_at, a, b)) {
            emit({curve_kind::line, scaled(pa), scaled(pa), scaled(pb), scaled(pb)}, smooth_start);
            return;
        }
        if (b - a >= 2) {
            // Chord-length parameters of the points.
            std::vector<double> u(pts.size(), 0.0);
            for (size_t i = 1; i < pts.size(); ++i) u[i] = u[i - 1] + len(pts[i] - pts[i - 1]);
            const double total = u.back();
            for (double& x : u) x /= total;
            Cubic c = solve(pts, u, t0, t1);
            for (int round = 0; round < 5; ++round) {
                size_t worst = 0;
                const double err = max_error(c, pts, u, worst);
                auto curve_at = [&c](double t) { return c.at(t); };
                if (err <= s_.fit_tolerance && keeps_to_boundary(curve_at, a, b)) {
                    emit({curve_kind::cubic, scaled(c.p0), scaled(c.p1), scaled(c.p2), scaled(c.p3)},
                         smooth_start);
                    return;
                }
                if (err > 4 * s_.fit_tolerance) break;
                reparametrize(c, pts, u);
                c = solve(pts, u, t0, t1);
            }
        }
        if (b - a < 2) {
            // Nothing left to split: the edge itself.
            emit({curve_kind::line, scaled(pa), scaled(pa), scaled(pb), scaled(pb)}, smooth_start);
            return;
        }
        // Split at the vertex farthest from the chord, away from the ends.
        int split = a + (b - a) / 2;
        double far = -1;
        for (int k = a + 1; k < b; ++k) {
            const double d = to_segment(vertex(k), pa, pb);
            if (d > far) {
                far = d;
                split = k;
            }
        }
        const V tc = tangent_through(split, a, b);
        fit_piece(a, split, t0, -1.0 * tc, smooth_start);
        fit_piece(split, b, tc, t1, true);
    }

    static double max_error(const Cubic& c, const std::vector<V>& pts, const std::vector<double>& u,
                            size_t& worst) {
        double err = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const double d = len(c.at(u[i]) - pts[i]);
            if (d > err) {
                err = d;
                worst = i;
            }
        }
        return err;
    }

    static void reparametrize(const Cubic& c, const std::vector<V>& pts, std::vector<double>& u) {
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            const V d = c.at(u[i]) - pts[i];
            const V q1 = c.d1(u[i]), q2 = c.d2(u[i]);
            const double den = dot(q1, q1) + dot(d, q2);
            if (den != 0) u[i] = std::clamp(u[i] - dot(d, q1) / den, 0.0, 1.0);
        }
    }

    // The cubic from pts.front() to pts.back() leaving along t0 and
    // arriving against t1 whose handle lengths fit the points best.
    static Cubic solve(const std::vector<V>& pts, const std::vector<double>& u, V t0, V t1) {
        const V p0 = pts.front(), p3 = pts.back();
        double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const double t = u[i], s = 1 - t;
            const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
            const V a1 = b1 * t0, a2 = b2 * t1;
            c11 += dot(a1, a1);
            c12 += dot(a1, a2);
            c22 += dot(a2, a2);
            const V rest = pts[i] - ((b0 + b1) * p0 + (b2 + b3) * p3);
            x1 += dot(a1, rest);
            x2 += dot(a2, rest);
        }
        const double det = c11 * c22 - c12 * c12;
        const double chord = len(p3 - p0);
        double alpha1 = det != 0 ? (x1 * c22 - x2 * c12) / det : 0;
        double alpha2 = det != 0 ? (c11 * x2 - c12 * x1) / det : 0;
        // Handles that point backwards or reach past the chord twice over
        // make loops: the even third of the chord instead.
        if (!(alpha1 > 1e-6 * chord) || !(alpha2 > 1e-6 * chord) || alpha1 > 2 * chord ||
            alpha2 > 2 * chord)
            alpha1 = alpha2 = chord / 3;
        return {p0, p0 + alpha1 * t0, p3 + alpha2 * t1, p3};
    }

    const SmoothSettings& s_;
    int n_;
    int reach_ = 3;
    double scale_ = 1;
    bool smooth_joins_ = false;
    std::vector<V> v_;
    placed_contour out_;
};

}  // namespace

placed_contour smooth_boundary(const CellBoundary& boundary, int grid, double scale,
                               const SmoothSettings& settings) {
    if (boundary.corners.size() < 4) return boundary_polygon(boundary, scale);
    return Fitter(boundary, grid, settings).run(scale);
}

placed_contour boundary_polygon(const CellBoundary& boundary, double scale) {
    placed_contour out;
    const std::vector<CellCorner>& c = boundary.corners;
    const size_t n = c.size();
    // The vertices where the direction changes.
    std::vector<CellCorner> turns;
    for (size_t i = 0; i < n; ++i) {
        const CellCorner& prev = c[(i + n - 1) % n];
        const CellCorner& here = c[i];
        const CellCorner& next = c[(i + 1) % n];
        if ((here.x - prev.x) != (next.x - here.x) || (here.y - prev.y) != (next.y - here.y))
            turns.push_back(here);
    }
    for (size_t i = 0; i < turns.size(); ++i) {
        const CellCorner& a = turns[i];
        const CellCorner& b = turns[(i + 1) % turns.size()];
        const curve_point pa{a.x * scale, a.y * scale}, pb{b.x * scale, b.y * scale};
        out.segments.push_back({curve_kind::line, pa, pa, pb, pb});
        out.smooth.push_back(0);
    }
    return out;
}
