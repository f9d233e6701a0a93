// Segment curves by fixed-point forward differencing (8 fractional bits) and
// the drawing of stretches of the work contour.
#include "render/contour.h"

#include "model/model.h"
#include "render/draw_modes.h"
#include "render/line_walk.h"
#include "render/measure_cache.h"
#include "render/raster.h"
#include "render/small_division.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace {

int sign(int32_t v) { return (v > 0) - (v < 0); }

int16_t abs16(int v) { return int16_t(v < 0 ? -v : v); }

// Chebyshev length of the vector (vx, vy).
int16_t cheb(int vx, int vy) {
    const int16_t ax = abs16(vx);
    const int16_t ay = abs16(vy);
    return ax > ay ? ax : ay;
}

// A quarter of a coordinate difference, rounded to nearest, halves upward.
int16_t q(int v) { return int16_t((v + 2) >> 2); }

// Step count of a curve: the smallest power of two, at least 2, not below
// chord / 4, and division by it rounded to nearest.
struct Steps {
    int32_t n;
    int k;
    int32_t h;
    int32_t r(int32_t v) const { return (v + h) >> k; }
};

Steps steps_for_chord(int16_t chord) {
    // The smallest power of two not below chord / 4, and at least 2.
    const int quarter = chord / 4;
    const unsigned n = quarter > 2 ? std::bit_ceil(unsigned(quarter)) : 2u;
    return Steps{int32_t(n), std::countr_zero(n), int32_t(n / 2)};
}

// Running position of a curve walk: a whole point and a 16-bit fraction per
// axis in 1/256 units.
struct Walker {
    int16_t x, y;
    int16_t fx = 128, fy = 128;

    // Advance by (dx, dy) in 1/256 units and draw the piece to the new whole
    // position.
    void step(int32_t dx, int32_t dy, int16_t mode) {
        fx = int16_t(fx + dx);
        fy = int16_t(fy + dy);
        const int16_t wx = int16_t(fx >> 8);
        const int16_t wy = int16_t(fy >> 8);
        draw_or_measure_line(x, y, int16_t(x + wx), int16_t(y + wy), mode);
        x = int16_t(x + wx);
        fx = int16_t(fx - 256 * wx);
        y = int16_t(y + wy);
        fy = int16_t(fy - 256 * wy);
    }
};

// The forward differences of a cubic walk: P0 + T0 t + C2 t^2 + C3 t^3 with
// Hermite tangents in the directions of a Catmull-Rom spline, scaled to the
// chord's length. Drawing and measuring share it.
struct CubicWalk {
    Steps st;
    int32_t fx, fy, s2x, s2y, s3x, s3y;
    // The next step in 1/256 units.
    void next(int32_t& stepx, int32_t& stepy) {
        stepx = st.r(fx);
        stepy = st.r(fy);
        fx += st.r(s2x);
        s2x += st.r(s3x);
        fy += st.r(s2y);
        s2y += st.r(s3y);
    }
};

// False when a tangent has length zero: the segment is then a line.
bool start_cubic(Point16 a, Point16 p0, Point16 p1, Point16 b, CubicWalk& w) {
    const int16_t chord = cheb(p1.x - p0.x, p1.y - p0.y);
    const int16_t la = cheb(p1.x - a.x, p1.y - a.y);
    const int16_t lb = cheb(b.x - p0.x, b.y - p0.y);
    if (la == 0 || lb == 0) return false;
    w.st = steps_for_chord(chord);
    const Steps& st = w.st;

    int32_t t0x, t0y, t1x, t1y;
    if (unsigned(la - 1) < 510u && unsigned(lb - 1) < 510u && unsigned(chord) <= 510u) {
        // Screen and grid coordinates: every product stays below 2^27.
        t0x = round_div_small(int32_t(p1.x - a.x) * chord * 256, la);
        t0y = round_div_small(int32_t(p1.y - a.y) * chord * 256, la);
        t1x = round_div_small(int32_t(b.x - p0.x) * chord * 256, lb);
        t1y = round_div_small(int32_t(b.y - p0.y) * chord * 256, lb);
    } else {
        const RoundingDivisor by_la(la), by_lb(lb);
        t0x = by_la(int32_t(p1.x - a.x) * chord * 256);
        t0y = by_la(int32_t(p1.y - a.y) * chord * 256);
        t1x = by_lb(int32_t(b.x - p0.x) * chord * 256);
        t1y = by_lb(int32_t(b.y - p0.y) * chord * 256);
    }

    const int32_t c3x = int32_t(p0.x - p1.x) * 512 + t0x + t1x;
    const int32_t c3y = int32_t(p0.y - p1.y) * 512 + t0y + t1y;
    const int32_t c2x = int32_t(p1.x - p0.x) * 768 - 2 * t0x - t1x;
    const int32_t c2y = int32_t(p1.y - p0.y) * 768 - 2 * t0y - t1y;

    w.s3x = 6 * c3x;
    w.s3y = 6 * c3y;
    w.s2x = 2 * c2x + st.r(w.s3x);
    w.s2y = 2 * c2y + st.r(w.s3y);
    w.fx = t0x + st.r(c2x + st.r(c3x));
    w.fy = t0y + st.r(c2y + st.r(c3y));
    return true;
}

// The forward differences of a quadratic walk, S + T t + D t^2 in 1/256
// units; a backward one is walked from E to S.
struct QuadraticWalk {
    Steps st;
    Point16 start, end;
    int32_t fx, fy, s2x, s2y;
    void next(int32_t& stepx, int32_t& stepy) {
        stepx = st.r(fx);
        stepy = st.r(fy);
        fx += st.r(s2x);
        fy += st.r(s2y);
    }
};

// False when the tangent has length zero: the segment is then a line.
bool start_quadratic(Point16 g, Point16 s, Point16 e, bool backward, QuadraticWalk& w) {
    const int16_t chord = cheb(e.x - s.x, e.y - s.y);
    const int16_t tangent_len = cheb(s.x - g.x, s.y - g.y);
    if (tangent_len == 0) return false;
    w.st = steps_for_chord(chord);
    const Steps& st = w.st;

    int32_t tx, ty;
    if (unsigned(tangent_len - 1) < 510u && unsigned(chord) <= 510u) {
        // Screen and grid coordinates: every product stays below 2^27.
        tx = round_div_small(int32_t(s.x - g.x) * chord * 256, tangent_len);
        ty = round_div_small(int32_t(s.y - g.y) * chord * 256, tangent_len);
    } else {
        const RoundingDivisor by_len(tangent_len);
        tx = by_len(int32_t(s.x - g.x) * chord * 256);
        ty = by_len(int32_t(s.y - g.y) * chord * 256);
    }
    const int32_t dx = int32_t(e.x - s.x) * 256 - tx;
    const int32_t dy = int32_t(e.y - s.y) * 256 - ty;
    w.s2x = 2 * dx;
    w.s2y = 2 * dy;

    w.start = s;
    w.end = e;
    if (backward) {
        tx = -2 * dx - tx;
        ty = -2 * dy - ty;
        w.start = e;
        w.end = s;
    }
    w.fx = tx + st.r(dx);
    w.fy = ty + st.r(dy);
    return true;
}

// A curve walk that sums the distance map over its pieces instead of
// drawing them, in locals: no global is read or written per piece. It walks
// the same whole positions as Walker.
struct MapWalker {
    int16_t x, y;
    int16_t fx = 128, fy = 128;
    int32_t sum = 0;

    void step(int32_t dx, int32_t dy) {
        fx = int16_t(fx + dx);
        fy = int16_t(fy + dy);
        const int16_t wx = int16_t(fx >> 8);
        const int16_t wy = int16_t(fy >> 8);
        const int16_t nx = int16_t(x + wx), ny = int16_t(y + wy);
        sum += measure_line(x, y, nx, ny);
        x = nx;
        fx = int16_t(fx - 256 * wx);
        y = ny;
        fy = int16_t(fy - 256 * wy);
    }
};

// The cost of a curve walk (Walk is CubicWalk or QuadraticWalk), exact when
// below room; once the sum reaches room the walk stops, and the sum is then
// some value at or above room.
template <class Walk>
int32_t measure_walk(Walk& walk, Point16 start, Point16 end, int32_t room) {
    using namespace distance_map_detail;
    using line_walk_detail::SHORT;
    MapWalker w{start.x, start.y};
    auto on_map = [](int x, int y) {
        return unsigned(x + PAD) < unsigned(SPAN) && unsigned(y + PAD) < unsigned(SPAN);
    };
    // The map entry of the walk's position while it is on the map, where a
    // short piece is summed from the piece table without further checks.
    const uint8_t* at = on_map(w.x, w.y) ? squared + (w.x + PAD) * STRIDE + (w.y + PAD) : nullptr;
    for (int32_t i = 0; i < walk.st.n; ++i) {
        if (w.sum >= room) return w.sum;
        int32_t stepx, stepy;
        walk.next(stepx, stepy);
        w.fx = int16_t(w.fx + stepx);
        w.fy = int16_t(w.fy + stepy);
        const int wx = int16_t(w.fx >> 8), wy = int16_t(w.fy >> 8);
        const int16_t nx = int16_t(w.x + wx), ny = int16_t(w.y + wy);
        if (at != nullptr && unsigned(wx + SHORT) <= unsigned(2 * SHORT) &&
            unsigned(wy + SHORT) <= unsigned(2 * SHORT) && on_map(nx, ny)) {
            const line_walk_detail::ShortLine& line =
                line_walk_detail::short_lines[wx + SHORT][wy + SHORT];
            int32_t sum = 0;
            for (int k = 0; k <= SHORT; ++k) sum += at[line.offsets[k]] & line.keep[k];
            w.sum += sum;
            at += wx * STRIDE + wy;
        } else {
            w.sum += measure_line(w.x, w.y, nx, ny);
            at = on_map(nx, ny) ? squared + (nx + PAD) * STRIDE + (ny + PAD) : nullptr;
        }
        w.x = nx;
        w.y = ny;
        w.fx = int16_t(w.fx - 256 * wx);
        w.fy = int16_t(w.fy - 256 * wy);
    }
    if (w.sum >= room) return w.sum;
    return w.sum + measure_line(w.x, w.y, end.x, end.y);
}

Point16 at(const uint8_t* contour, int offset, int m) {
    return Point16{int16_t(contour[offset + 1] * m), int16_t(contour[offset + 2] * m)};
}

// Makes the bytes right in front of and right behind the work contour the
// cyclic continuation of it, so every point's two neighbours on either side
// are at fixed offsets.
void make_cyclic(uint8_t* contour, int len) {
    if (len >= CONTOUR_LEAD_IN) {
        // At least two points: the copies are the last and first bytes.
        std::memcpy(contour - CONTOUR_LEAD_IN, contour + len - CONTOUR_LEAD_IN, CONTOUR_LEAD_IN);
        std::memcpy(contour + len, contour, CONTOUR_LEAD_IN);
        return;
    }
    for (int j = 1; j <= CONTOUR_LEAD_IN; ++j) {
        contour[-j] = contour[((-j) % len + len) % len];
        contour[len - 1 + j] = contour[(j - 1) % len];
    }
}

// i mod len (0..len - 1). Windows reach at most one length outside the
// contour, where no division is needed.
inline int wrap_offset(int i, int len) {
    if (i >= 0 && i < len) return i;
    if (i < 0 && i >= -len) return i + len;
    if (i >= len && i < 2 * len) return i - len;
    return ((i + len) % len + len) % len;
}

// The segment that starts at the point at byte offset d.
// Guide point of a quadratic that is smooth at the point at offset sm: the
// point at offset a, or, where a cubic meets the quadratic at sm, the point
// sm moved by a quarter of the way from b to a (the cubic's tangent there).
Point16 guide_point(const uint8_t* c, int sm, int a, int b, bool cubic_at_smooth_end, int m) {
    Point16 g;
    if (cubic_at_smooth_end)
        g = Point16{int16_t(c[sm + 1] + q(c[a + 1] - c[b + 1])),
                    int16_t(c[sm + 2] + q(c[a + 2] - c[b + 2]))};
    else
        g = Point16{c[a + 1], c[a + 2]};
    return Point16{int16_t(g.x * m), int16_t(g.y * m)};
}

void draw_segment(const uint8_t* c, int d, int16_t mode) {
    const int m = mode >= 0 ? 2 : 1;
    const int pp = d - 3, n = d + 3, nn = d + 6;
    switch (c[d] & SEG_KIND_MASK) {
        case SEG_LINE: {
            const Point16 p0 = at(c, d, m), p1 = at(c, n, m);
            draw_line_segment(p0.x, p0.y, p1.x, p1.y, mode);
            break;
        }
        case SEG_SMOOTH_FORWARD:
            // Leave P along Pp->P, or along Pp->N where a cubic arrives at P.
            draw_quadratic_segment(
                guide_point(c, d, pp, n, (c[pp] & SEG_KIND_MASK) == SEG_SMOOTH_BOTH, m),
                at(c, d, m), at(c, n, m), SEG_SMOOTH_FORWARD, mode);
            break;
        case SEG_SMOOTH_BACKWARD:
            // Arrive at N heading for NN, or along P->NN where a cubic leaves N.
            draw_quadratic_segment(
                guide_point(c, n, nn, d, (c[n] & SEG_KIND_MASK) == SEG_SMOOTH_BOTH, m), at(c, n, m),
                at(c, d, m), SEG_SMOOTH_BACKWARD, mode);
            break;
        default:
            draw_cubic_segment(at(c, pp, m), at(c, d, m), at(c, n, m), at(c, nn, m), mode);
            break;
    }
}

// What draw_segment in MODE_MEASURE adds to fit_cost with the shortcuts on,
// exact when below room (room > 0), else some value at or above room.
int32_t measure_segment(const uint8_t* c, int d, int32_t room) {
    const int pp = d - 3, n = d + 3, nn = d + 6;
    switch (c[d] & SEG_KIND_MASK) {
        case SEG_LINE: {
            const Point16 p0 = at(c, d, 1), p1 = at(c, n, 1);
            return measure_line(p0.x, p0.y, p1.x, p1.y);
        }
        case SEG_SMOOTH_FORWARD: {
            const Point16 g =
                guide_point(c, d, pp, n, (c[pp] & SEG_KIND_MASK) == SEG_SMOOTH_BOTH, 1);
            const Point16 s = at(c, d, 1), e = at(c, n, 1);
            QuadraticWalk qw;
            if (!start_quadratic(g, s, e, false, qw)) return measure_line(s.x, s.y, e.x, e.y);
            return measure_walk(qw, qw.start, qw.end, room);
        }
        case SEG_SMOOTH_BACKWARD: {
            const Point16 g =
                guide_point(c, n, nn, d, (c[n] & SEG_KIND_MASK) == SEG_SMOOTH_BOTH, 1);
            const Point16 s = at(c, n, 1), e = at(c, d, 1);
            QuadraticWalk qw;
            if (!start_quadratic(g, s, e, true, qw)) return measure_line(e.x, e.y, s.x, s.y);
            return measure_walk(qw, qw.start, qw.end, room);
        }
        default: {
            const Point16 p0 = at(c, d, 1), p1 = at(c, n, 1);
            CubicWalk cw;
            if (!start_cubic(at(c, pp, 1), p0, p1, at(c, nn, 1), cw))
                return measure_line(p0.x, p0.y, p1.x, p1.y);
            return measure_walk(cw, p0, p1, room);
        }
    }
}

// The order in which measure_reusing_costs draws the segments of a window of
// last + 1 segments that are not in the cache: from the middle outwards (the
// trials change the point in the middle, whose segments change the most),
// ties in window order.
constexpr int ORDERED = 8;  // windows of fitting have five segments
using MiddleOut = std::array<std::array<int8_t, ORDERED>, ORDERED>;
constexpr MiddleOut make_middle_out() {
    MiddleOut order{};
    for (int last = 0; last < ORDERED; ++last) {
        int at = 0;
        for (int t = 0; t <= last; ++t)
            for (int k = 0; k <= last; ++k)
                if ((2 * k > last ? 2 * k - last : last - 2 * k) == t)
                    order[last][at++] = int8_t(k);
    }
    return order;
}
constexpr MiddleOut middle_out = make_middle_out();

// draw_contour in MODE_MEASURE with the shortcuts: the segments measured
// before count first, then the others are drawn while the cost is below
// measure_limit, from the middle of the window outwards. Costs only grow, so
// a window that reaches the limit is answered either way; its cost is then
// some value at or above the limit. Below it, the order of the sum does not
// matter, so any order gives the same answer; this one reaches the limit
// soonest in the trials.
void measure_reusing_costs(uint8_t* c, int len, int from, int to) {
    // Draws one segment and keeps its cost; false once the limit is reached:
    // the lines after it were left out, so the cost is known only below it.
    auto measure = [&](const SegmentKey& key, int d) {
        const int32_t room = measure_limit - render_state.fit_cost;
        if (room <= 0) return false;
        const int32_t cost = measure_segment(c, d, room);
        render_state.fit_cost += cost;
        if (cost >= room) return false;
        store_segment_cost(key, cost);
        return true;
    };
    const int last = (to - from - 1) / 3;  // index of the window's last segment
    if (last >= ORDERED) {
        // Longer windows (not drawn by fitting) are measured in window order.
        for (int i = from; i < to; i += 3) {
            const int d = wrap_offset(i, len);
            const SegmentKey key = segment_key(c, d);
            int32_t cost;
            if (find_segment_cost(key, cost))
                render_state.fit_cost += cost;
            else if (!measure(key, d))
                return;
        }
        return;
    }
    SegmentKey keys[ORDERED];
    int offsets[ORDERED];
    unsigned missing = 0;  // bit k: segment k is not in the cache
    for (int i = from, k = 0; i < to; i += 3, ++k) {
        const int d = wrap_offset(i, len);
        keys[k] = segment_key(c, d);
        offsets[k] = d;
        int32_t cost;
        if (find_segment_cost(keys[k], cost))
            render_state.fit_cost += cost;
        else
            missing |= 1u << k;
    }
    for (int j = 0; missing != 0; ++j) {
        const int k = middle_out[last][j];
        if ((missing >> k & 1u) == 0) continue;
        missing &= ~(1u << k);
        if (!measure(keys[k], offsets[k])) return;
    }
}

// Whether the key of the segment at offset d reads the byte at offset b.
bool key_reads(const uint8_t* c, int d, int b) {
    using namespace measure_cache_detail;
    const int rel = b - (d - 3);
    if (rel < 0 || rel >= 12) return false;
    const int kind = c[d] & 3;
    const uint64_t mask =
        rel < 8 ? LO_MASK[kind] >> (8 * rel) : uint64_t(HI_MASK[kind]) >> (8 * (rel - 8));
    return (mask & 0xFF) != 0;
}

// The cost of the segment at d from the cache, else measured in full and
// kept.
int32_t full_segment_cost(const uint8_t* c, int d) {
    const SegmentKey key = segment_key(c, d);
    int32_t cost;
    if (find_segment_cost(key, cost)) return cost;
    cost = measure_segment(c, d, std::numeric_limits<int32_t>::max());
    store_segment_cost(key, cost);
    return cost;
}

}  // namespace

MovedPointWindow::MovedPointWindow(int16_t p) : c_(contours.work_contour), p_(p) {
    const int len = contours.work_len;
    if (len < 3 * SEGMENTS + 3 || len > MAX_CONTOUR_BYTES) {
        plain_ = true;
        return;
    }
    make_cyclic(c_, len);
    copies_[copy_count_++] = p;
    if (p < CONTOUR_LEAD_IN) copies_[copy_count_++] = p + len;
    if (p >= len - CONTOUR_LEAD_IN) copies_[copy_count_++] = p - len;
    // Middle first, then outwards, as the window is measured.
    for (int j = 0; j < SEGMENTS; ++j) {
        const int k = middle_out[SEGMENTS - 1][j];
        const int d = wrap_offset(p - 6 + 3 * k, len);
        bool reads = false;
        for (int i = 0; i < copy_count_; ++i)
            reads = reads || key_reads(c_, d, copies_[i] + 1) || key_reads(c_, d, copies_[i] + 2);
        if (reads)
            moving_[moving_count_++] = d;
        else
            fixed_ += full_segment_cost(c_, d);
    }
}

void MovedPointWindow::place(uint8_t x, uint8_t y) {
    if (plain_) {
        c_[p_ + 1] = x;
        c_[p_ + 2] = y;
        return;
    }
    for (int i = 0; i < copy_count_; ++i) {
        c_[copies_[i] + 1] = x;
        c_[copies_[i] + 2] = y;
    }
}

int32_t MovedPointWindow::cost_below(uint8_t x, uint8_t y, int32_t limit) {
    place(x, y);
    if (plain_) {
        const MeasureLimit bound(limit);
        render_state.fit_cost = 0;
        draw_contour(MODE_MEASURE, int16_t(p_ - 6), int16_t(p_ + 9));
        return render_state.fit_cost;
    }
    int32_t sum = fixed_;
    if (sum >= limit) return sum;
    SegmentKey keys[SEGMENTS];
    unsigned missing = 0;
    for (int j = 0; j < moving_count_; ++j) {
        keys[j] = segment_key(c_, moving_[j]);
        int32_t cost;
        if (find_segment_cost(keys[j], cost))
            sum += cost;
        else
            missing |= 1u << j;
    }
    for (int j = 0; missing != 0; ++j) {
        if ((missing >> j & 1u) == 0) continue;
        missing &= ~(1u << j);
        const int32_t room = limit - sum;
        if (room <= 0) return sum;
        const int32_t cost = measure_segment(c_, moving_[j], room);
        sum += cost;
        if (cost >= room) return sum;
        store_segment_cost(keys[j], cost);
    }
    return sum;
}

int32_t round_div(int32_t a, int32_t m) { return divide_truncating(a + sign(a) * (m >> 1), m); }

void draw_quadratic_segment(Point16 g, Point16 s, Point16 e, int kind, int16_t mode) {
    const bool backward = kind == SEG_SMOOTH_BACKWARD;
    QuadraticWalk qw;
    if (!start_quadratic(g, s, e, backward, qw)) {
        if (backward)
            draw_line_segment(e.x, e.y, s.x, s.y, mode);
        else
            draw_line_segment(s.x, s.y, e.x, e.y, mode);
        return;
    }
    Walker w{qw.start.x, qw.start.y};
    for (int32_t i = 0; i < qw.st.n; ++i) {
        if (measure_reached_limit(mode)) return;
        int32_t stepx, stepy;
        qw.next(stepx, stepy);
        w.step(stepx, stepy, mode);
    }
    draw_or_measure_line(w.x, w.y, qw.end.x, qw.end.y, mode);
}

void draw_cubic_segment(Point16 a, Point16 p0, Point16 p1, Point16 b, int16_t mode) {
    CubicWalk cw;
    if (!start_cubic(a, p0, p1, b, cw)) {
        draw_line_segment(p0.x, p0.y, p1.x, p1.y, mode);
        return;
    }
    Walker w{p0.x, p0.y};
    for (int32_t i = 0; i < cw.st.n; ++i) {
        if (measure_reached_limit(mode)) return;
        int32_t stepx, stepy;
        cw.next(stepx, stepy);
        w.step(stepx, stepy, mode);
    }
    draw_or_measure_line(w.x, w.y, p1.x, p1.y, mode);
}

void draw_contour(int16_t mode, int16_t from, int16_t to) {
    if (mode == 2 && library.contour_source == SRC_LIBRARY) mode = COLOUR_LIBRARY;
    const int16_t len = contours.work_len;
    // An empty contour has nothing to draw; a longer one than the buffer can
    // hold would have its cyclic copy written past the buffer.
    if (len <= 0 || len > MAX_CONTOUR_BYTES) return;
    uint8_t* c = contours.work_contour;
    make_cyclic(c, len);

    if (to - from > len) {
        from = 0;
        to = len;
    }
    // A measured segment's cost depends only on its key: reuse it while
    // fitting (never when a test watches the pixels).
    if (fast_measure_active && mode < 0 && mode != MODE_THUMBNAIL && !plot_observer) {
        measure_reusing_costs(c, len, from, to);
        return;
    }
    for (int i = from; i < to; i += 3) {
        const int d = wrap_offset(i, len);
        draw_segment(c, d, mode);
        if (mode > 0)
            draw_point_mark(c[d + 1], c[d + 2], int16_t(c[d] + 1));
        else if (mode == MODE_ERASE)
            draw_point_mark(c[d + 1], c[d + 2], 0);
    }
}
