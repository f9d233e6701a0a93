// The fit follows the usual least-squares scheme for cubic Beziers: chord
// length parameters, the tangent at the start taken from the boundary (at
// a corner) or from the piece before (at a smooth join), the first handle's
// length and the second handle's point solved for, the parameters improved
// by Newton steps while the error is moderate. Between two corners the
// pieces are laid from the first: each the longest that one curve fits,
// found by doubling and then halving its length. A stretch that a straight
// line follows closely enough is a line. Every accepted piece is checked
// both ways: the boundary's points near the curve (at most and on average)
// and the curve, point by point, near the boundary.
#include "fit/smooth_fit.h"

#include <algorithm>
#include <cmath>
#include <map>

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

double to_line(V p, V a, V b) {
    const V ab = b - a;
    const double l = len(ab);
    if (!(l > 0)) return len(p - a);
    return std::fabs((p.x - a.x) * ab.y - (p.y - a.y) * ab.x) / l;
}

// The fit tolerance and its mean as multiples of the points' noise.
constexpr double NOISE_MAX = 6, NOISE_MEAN = 3;
// The fit tolerance for the middles of a staircase's edges, in cells.
constexpr double STAIRCASE_MAX = 0.75;

// The squared distance from p to the segment a-b.
double to_segment2(V p, V a, V b) {
    const V ab = b - a;
    const double l2 = dot(ab, ab);
    double t = l2 > 0 ? dot(p - a, ab) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const V d = p - (a + t * ab);
    return dot(d, d);
}

// Distance from p to the segment a-b.
double to_segment(V p, V a, V b) {
    const V ab = b - a;
    const double l2 = dot(ab, ab);
    double t = l2 > 0 ? dot(p - a, ab) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return len(p - (a + t * ab));
}

// One closed boundary being fitted.
// The line through points a..b (point_at(k)) that holds them best: their
// mean and the direction of their principal axis, pointing from a to b.
template <typename PointAt>
void principal_line(int a, int b, PointAt point_at, V& at, V& dir) {
    V mean{0, 0};
    for (int k = a; k <= b; ++k) mean = mean + point_at(k);
    at = (1.0 / (b - a + 1)) * mean;
    double sxx = 0, sxy = 0, syy = 0;
    for (int k = a; k <= b; ++k) {
        const V d = point_at(k) - at;
        sxx += d.x * d.x;
        sxy += d.x * d.y;
        syy += d.y * d.y;
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    dir = {std::cos(angle), std::sin(angle)};
    if (dot(dir, point_at(b) - point_at(a)) < 0) dir = -1.0 * dir;
}

class Fitter {
  public:
    Fitter(const CellBoundary& b, int grid, const SmoothSettings& s, const CellLevels& levels)
        : s_(s), n_(int(b.corners.size())) {
        for (const CellCorner& c : b.corners) v_.push_back({double(c.x), double(c.y)});
        place_edges(grid, levels);
        reach_ = s.reach > 0 ? s.reach : std::max(3, grid / 170);
        reach_ = std::min(reach_, std::max(1, n_ / 4));
        tangent_reach_ = std::max(4, 6 * grid / 256);
        // The tolerances are in cells of the 256 grid, units of the em. The
        // fit's own widen with the points' noise: the middles of a
        // staircase's edges (no values to place them by) stray up to about
        // a third of a cell from any smooth line; points placed by the
        // values stray by their median distance from their neighbours'
        // chord, a few hundredths of a cell on a grey picture, a quarter on
        // a one-bit one.
        tolerance_ = s.tolerance * grid / 256.0;
        fit_tolerance_ = s.fit_tolerance * grid / 256.0;
        mean_tolerance_ = s.mean_tolerance * grid / 256.0;
        if (levels.values) {
            const double noise = point_noise();
            fit_tolerance_ = std::max(fit_tolerance_, NOISE_MAX * noise);
            mean_tolerance_ = std::max(mean_tolerance_, NOISE_MEAN * noise);
        } else {
            fit_tolerance_ = std::max(fit_tolerance_, STAIRCASE_MAX);
            mean_tolerance_ = std::max(mean_tolerance_, STAIRCASE_MAX);
        }
    }

    placed_contour run(double scale) {
        scale_ = scale;
        std::vector<int> corners = find_corners();
        place_corners(corners);
        if (corners.empty()) {
            // A loop without corners: joined smoothly at the middle of its
            // first edge.
            corners.push_back(0);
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
    // A span's end: a corner vertex, or the middle of an edge (a smooth
    // join: a vertex of the staircase would stand half a cell off).
    struct End {
        int k;
        bool mid;
    };
    V mid(int k) const { return edge_at_[size_t(((k % n_) + n_) % n_)]; }

    // Where each edge's point lies: its middle, or where the values cross
    // the level on the line from the ink cell's centre (left of travel) to
    // the paper cell's.
    void place_edges(int grid, const CellLevels& levels) {
        edge_at_.resize(size_t(n_));
        for (int k = 0; k < n_; ++k) {
            const V a = v_[size_t(k)], b = v_[size_t((k + 1) % n_)];
            const V middle = 0.5 * (a + b);
            edge_at_[size_t(k)] = middle;
            if (!levels.values) continue;
            const V left{b.y - a.y, a.x - b.x};
            const V ink = middle + 0.5 * left, paper = middle - 0.5 * left;
            const int ix = int(std::floor(ink.x)), iy = int(std::floor(ink.y));
            const int px = int(std::floor(paper.x)), py = int(std::floor(paper.y));
            auto inside = [grid](int x, int y) { return x >= 0 && y >= 0 && x < grid && y < grid; };
            if (!inside(ix, iy) || !inside(px, py)) continue;
            const std::vector<float>& v = *levels.values;
            const double vi = v[size_t(iy) * size_t(grid) + size_t(ix)];
            const double vp = v[size_t(py) * size_t(grid) + size_t(px)];
            if (!(vp > vi)) continue;
            const double lev = levels.level;
            const double t = std::clamp((lev - vi) / (vp - vi), 0.0, 1.0);
            edge_at_[size_t(k)] = ink + t * (paper - ink);
        }
    }
    V point(End e) const {
        if (e.mid) return mid(e.k);
        const auto at = corner_at_.find(((e.k % n_) + n_) % n_);
        return at != corner_at_.end() ? at->second : vertex(e.k);
    }

    // The line through the middles of edges a..b: a point and its direction
    // from a toward b.
    void line_of(int a, int b, V& at, V& dir) const {
        principal_line(
            a, b, [this](int k) { return mid(k); }, at, dir);
    }

    // A corner stands where the boundary's two sides meet, not at the
    // staircase's vertex, which lies on one side of a slanted edge: the
    // lines through the middles of the edges before and after it are met,
    // when they cross at a clear angle near the vertex.
    void place_corners(const std::vector<int>& corners) {
        const int m = int(corners.size());
        for (int i = 0; i < m; ++i) {
            const int k = corners[size_t(i)];
            const int before = (k - corners[size_t((i + m - 1) % m)] + n_) % n_;
            const int after = (corners[size_t((i + 1) % m)] - k + n_) % n_;
            const int rb = std::min(tangent_reach_, (m == 1 ? n_ : before) / 2);
            const int ra = std::min(tangent_reach_, (m == 1 ? n_ : after) / 2);
            if (rb < 2 || ra < 2) continue;
            V pin, din, pout, dout;
            line_of(k - rb, k - 1, pin, din);
            line_of(k, k + ra - 1, pout, dout);
            const double cross = din.x * dout.y - din.y * dout.x;
            if (std::fabs(cross) < std::sin(20 * M_PI / 180)) continue;
            // pin + s din = pout + t dout
            const V d = pout - pin;
            const double sp = (d.x * dout.y - d.y * dout.x) / cross;
            const V meet = pin + sp * din;
            if (len(meet - vertex(k)) > 1.0) continue;
            corner_at_[k] = meet;
        }
    }
    // The edges a stretch from s to e covers.
    static int first_edge(End s) { return s.k; }
    static int last_edge(End e) { return e.mid ? e.k : e.k - 1; }

    // The points' noise: the median distance of an edge's point from the
    // chord of the points two edges either side.
    double point_noise() const {
        if (n_ < 16) return 0.25;
        std::vector<double> r(static_cast<size_t>(n_), 0.0);
        for (int k = 0; k < n_; ++k) r[size_t(k)] = to_line(mid(k), mid(k - 2), mid(k + 2));
        std::nth_element(r.begin(), r.begin() + n_ / 2, r.end());
        return r[size_t(n_ / 2)];
    }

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

    // The direction of the boundary over vertices a..b: the main axis of
    // their positions (a staircase's steps average out), pointing from a
    // toward b.
    V axis(int a, int b) const {
        V at, dir;
        principal_line(
            a, b, [this](int k) { return vertex(k); }, at, dir);
        return dir;
    }
    // How far along the boundary a tangent is read: a few cells of the
    // 256 grid, at most a third of the stretch it belongs to.
    int tangent_reach(int a, int b) const {
        return std::max(1, std::min(tangent_reach_, (b - a) / 3));
    }
    // The tangent leaving vertex t forward (or arriving, pointing back).
    V tangent_out(int t, int end) const { return axis(t, t + tangent_reach(t, end)); }
    V tangent_in(int t, int start) const { return -1.0 * axis(t - tangent_reach(start, t), t); }
    // The points fitted from s to e: the ends and the middle of every edge
    // between.
    std::vector<V> span_points(End s, End e) const {
        std::vector<V> p;
        if (!s.mid) p.push_back(point(s));
        for (int k = first_edge(s); k <= last_edge(e); ++k) p.push_back(mid(k));
        if (!e.mid) p.push_back(point(e));
        return p;
    }

    // Whether p lies within tolerance of the boundary's line through the
    // points of edges a - 1..b: its pieces looked at outward from the edge
    // `near`, then all of them.
    bool near_boundary(V p, int a, int b, int near) const {
        const double limit = tolerance_ * tolerance_;
        auto close = [&](int k) { return to_segment2(p, mid(k - 1), mid(k)) <= limit; };
        near = std::clamp(near, a, b);
        const int window = reach_ * 2 + 4;
        for (int d = 0; d <= window; ++d) {
            if (near + d <= b && close(near + d)) return true;
            if (d > 0 && near - d >= a && close(near - d)) return true;
        }
        for (int k = a; k <= b; ++k)
            if (close(k)) return true;
        return false;
    }

    // Every point of the curve within tolerance of the boundary's line
    // along edges a..b, the curve's parameter running along them, looked
    // at once a cell.
    template <class At>
    bool keeps_to_boundary(At at, int a, int b) const {
        const int samples = std::max(8, b - a);
        for (int i = 0; i <= samples; ++i) {
            const double u = double(i) / samples;
            if (!near_boundary(at(u), a, b, a + int(u * (b - a)))) return false;
        }
        return true;
    }

    void emit(const curve_segment& seg, bool smooth_start) {
        out_.segments.push_back(seg);
        out_.smooth.push_back(uint8_t(smooth_start));
    }
    curve_point scaled(V p) const { return {p.x * scale_, p.y * scale_}; }

    // Fits the span of vertices a..b (corners at both ends, or one smooth
    // join at the middle of edge a for a loop without corners, b = a + n):
    // piece by piece from its start, each piece the longest one curve or
    // line fits (a doubling search, then halving between the longest that
    // fitted and the shortest that did not), joined smoothly to the next.
    void fit_span(int a, int b) {
        End s{a, smooth_joins_};
        const End last{b, smooth_joins_};
        V t0 = smooth_joins_ ? join_tangent(a, a - n_ / 2, a + n_ / 2) : tangent_out(a, b);
        const V t_end = smooth_joins_ ? -1.0 * t0 : tangent_in(b, a);
        bool smooth_start = smooth_joins_;
        // Tangents are read within the span, round a loop's join.
        const int ta = smooth_joins_ ? a - n_ / 2 : a, tb = smooth_joins_ ? b + n_ / 2 : b;
        Piece piece;
        for (;;) {
            if (try_piece(s, last, t0, t_end, piece)) {
                emit(piece.seg, smooth_start);
                return;
            }
            // Joins at the middle of edges lo..hi (the last piece keeps an
            // edge of its own).
            const int lo = first_edge(s) + 1, hi = last_edge(last) - 1;
            if (lo > hi) {
                emit(line_piece(point(s), point(last)), smooth_start);
                return;
            }
            auto attempt = [&](int k, Piece& out) {
                return try_piece(s, {k, true}, t0, -1.0 * join_tangent(k, ta, tb), out, true);
            };
            // The search stops within a sixteenth of the longest.
            int good = -1, bad = hi + 1;
            Piece best;
            for (int step = 8;; step *= 2) {
                const int k = std::min(hi, lo - 1 + step);
                Piece p;
                if (attempt(k, p)) {
                    good = k;
                    best = p;
                    if (k == hi) break;
                } else {
                    bad = k;
                    break;
                }
            }
            if (good < 0) {
                // The first length failed: halve down from it.
                for (int k = (lo + bad) / 2; k >= lo; k = (lo + k) / 2) {
                    Piece p;
                    if (attempt(k, p)) {
                        good = k;
                        best = p;
                        break;
                    }
                    bad = k;
                    if (k == lo) break;
                }
            }
            while (good >= 0 && bad - good > std::max(1, (good - lo) / 16)) {
                const int k = (good + bad) / 2;
                Piece p;
                if (attempt(k, p)) {
                    good = k;
                    best = p;
                } else {
                    bad = k;
                }
            }
            if (good < 0) {
                // Nothing fits (a boundary that folds back on itself): the
                // next edge as a line.
                good = lo;
                best.seg = line_piece(point(s), mid(lo));
                best.tangent = unit(mid(lo) - point(s));
            }
            emit(best.seg, smooth_start);
            s = {good, true};
            t0 = best.tangent;
            smooth_start = true;
        }
    }

    struct Piece {
        curve_segment seg;
        V tangent{0, 0};  // the direction at its end, forward
    };
    curve_segment line_piece(V pa, V pb) const {
        return {curve_kind::line, scaled(pa), scaled(pa), scaled(pb), scaled(pb)};
    }
    // The tangent at a smooth join at the middle of edge k, read from the
    // vertices either side, not past the span's ends a and b.
    V join_tangent(int k, int a, int b) const {
        const int r = std::max(1, std::min({tangent_reach_, k - a, b - k - 1}));
        return axis(k - r + 1, k + r);
    }

    // A curve or line for s..e with the given end tangents (t1 pointing
    // back from e), when one keeps to the boundary.
    bool try_piece(End s, End e, V t0, V t1, Piece& out, bool free_end = false) const {
        const V pa = point(s), pb = point(e);
        // A loop's whole round is never one piece.
        if (!(len(pb - pa) > 1e-9)) return false;
        const int lo = first_edge(s), hi = last_edge(e) + 1;  // the vertices of the edges
        const std::vector<V> pts = span_points(s, e);
        // A line when it follows the boundary closely enough and runs
        // through the middle of it, not along one side of its steps.
        const V normal = unit(V{pa.y - pb.y, pb.x - pa.x});
        bool line = true;
        double side = 0, mean = 0;
        for (const V& p : pts) {
            const double d = to_segment(p, pa, pb);
            if (d > fit_tolerance_) {
                line = false;
                break;
            }
            mean += d;
            side += dot(p - pa, normal);
        }
        auto line_at = [&](double u) { return pa + u * (pb - pa); };
        if (line && std::fabs(side) <= 0.1 * double(pts.size()) &&
            mean <= mean_tolerance_ * double(pts.size()) && keeps_to_boundary(line_at, lo, hi)) {
            out.seg = line_piece(pa, pb);
            out.tangent = unit(pb - pa);
            return true;
        }
        if (pts.size() < 4) return false;
        // A long piece is first fitted to one point in SUBSAMPLE: most
        // pieces tried are too long, and fail there at a fraction of the
        // cost.
        constexpr size_t SUBSAMPLE = 4;
        if (pts.size() > 24 * SUBSAMPLE) {
            std::vector<V> few;
            for (size_t i = 0; i + 1 < pts.size(); i += SUBSAMPLE) few.push_back(pts[i]);
            few.push_back(pts.back());
            Cubic c;
            if (!fit_cubic(few, t0, t1, free_end, c, -1, -1)) return false;
        }
        Cubic c;
        if (!fit_cubic(pts, t0, t1, free_end, c, lo, hi)) return false;
        out.seg = {curve_kind::cubic, scaled(c.p0), scaled(c.p1), scaled(c.p2), scaled(c.p3)};
        out.tangent = len(c.p3 - c.p2) > 1e-9 ? unit(c.p3 - c.p2) : -1.0 * t1;
        return true;
    }

    // A cubic through the points (ends fixed, leaving along t0) within the
    // fit tolerances of them and, unless lo < 0, keeping to the boundary's
    // edges lo..hi.
    bool fit_cubic(const std::vector<V>& pts, V t0, V t1, bool free_end, Cubic& c, int lo,
                   int hi) const {
        // Chord-length parameters of the points.
        std::vector<double> u(pts.size(), 0.0);
        for (size_t i = 1; i < pts.size(); ++i) u[i] = u[i - 1] + len(pts[i] - pts[i - 1]);
        const double total = u.back();
        if (!(total > 0)) return false;
        for (double& x : u) x /= total;
        auto fit = [&]() {
            return free_end ? solve_free_end(pts, u, t0, t1) : solve(pts, u, t0, t1);
        };
        c = fit();
        double before = 1e18;
        for (int round = 0; round < 5; ++round) {
            // Each point's distance from the curve at its parameter, once
            // a Newton step has moved the parameter to the foot of the point
            // (no farther, to second order, than its true distance). A curve
            // four times the tolerance off, or no longer improving, is given
            // up.
            reparametrize(c, pts, u);
            double err = 0, mean = 0;
            for (size_t i = 0; i < pts.size() && err <= 4 * fit_tolerance_; ++i) {
                const double d = len(c.at(u[i]) - pts[i]);
                err = std::max(err, d);
                mean += d;
            }
            if (err > 4 * fit_tolerance_ || err >= before) break;
            before = err;
            mean /= double(pts.size());
            auto curve_at = [&c](double t) { return c.at(t); };
            if (err <= fit_tolerance_ && mean <= mean_tolerance_ &&
                (lo < 0 || keeps_to_boundary(curve_at, lo, hi)))
                return true;
            c = fit();
        }
        return false;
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
    // The cubic from pts.front() to pts.back() leaving along t0 whose first
    // handle's length and second handle's point fit the points best (the
    // end's tangent the points' own); t1 as in solve when that handle
    // would point backwards or reach too far.
    static Cubic solve_free_end(const std::vector<V>& pts, const std::vector<double>& u, V t0,
                                V t1) {
        const V p0 = pts.front(), p3 = pts.back();
        // Normal equations of (alpha, q.x, q.y).
        double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, r[3] = {0, 0, 0};
        for (size_t i = 0; i < pts.size(); ++i) {
            const double t = u[i], s = 1 - t;
            const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
            const V rest = pts[i] - ((b0 + b1) * p0 + b3 * p3);
            m[0][0] += b1 * b1;
            m[0][1] += b1 * b2 * t0.x;
            m[0][2] += b1 * b2 * t0.y;
            m[1][1] += b2 * b2;
            r[0] += b1 * dot(t0, rest);
            r[1] += b2 * rest.x;
            r[2] += b2 * rest.y;
        }
        m[2][2] = m[1][1];
        // Eliminating q: q = (r12 - m0{1,2} alpha) / m11.
        const double chord = len(p3 - p0);
        if (m[1][1] > 1e-12) {
            const double a = m[0][0] - (m[0][1] * m[0][1] + m[0][2] * m[0][2]) / m[1][1];
            const double b = r[0] - (m[0][1] * r[1] + m[0][2] * r[2]) / m[1][1];
            if (std::fabs(a) > 1e-12) {
                const double alpha = b / a;
                const V q{(r[1] - m[0][1] * alpha) / m[1][1], (r[2] - m[0][2] * alpha) / m[1][1]};
                const double reach = len(q - p3);
                if (alpha > 1e-6 * chord && alpha <= 2 * chord && reach > 1e-6 * chord &&
                    reach <= 2 * chord && dot(q - p3, p0 - p3) > 0)
                    return {p0, p0 + alpha * t0, q, p3};
            }
        }
        return solve(pts, u, t0, t1);
    }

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
    double mean_tolerance_ = 1;
    int n_;
    int reach_ = 3;
    int tangent_reach_ = 6;
    double tolerance_ = 0.5, fit_tolerance_ = 0.9;
    double scale_ = 1;
    bool smooth_joins_ = false;
    std::vector<V> v_;
    std::vector<V> edge_at_;      // the point of each edge
    std::map<int, V> corner_at_;  // corners placed off their vertex
    placed_contour out_;
};

}  // namespace

placed_contour smooth_boundary(const CellBoundary& boundary, int grid, double scale,
                               const SmoothSettings& settings, const CellLevels& levels) {
    if (boundary.corners.size() < 4) return boundary_polygon(boundary, scale);
    return Fitter(boundary, grid, settings, levels).run(scale);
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
