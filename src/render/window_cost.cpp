// Fitting's measuring with the shortcuts: segment costs summed from the
// distance map along the same curve walks the drawing takes, reused from the
// segment cache, and stopped once a window's cost reaches the limit a trial
// asks about.
#include "render/window_cost.h"

#include <array>
#include <limits>

#include "model/model.h"
#include "render/curve_walk.h"
#include "render/distance_map.h"
#include "render/line_walk.h"
#include "render/measure_cache.h"

using namespace curve_walk;

namespace {

// The running position of a measuring curve walk, as Walker's in the
// drawing, and the cost summed so far.
struct MapWalker {
    int16_t x, y;
    int16_t fx = 128, fy = 128;
    int32_t sum = 0;
};

inline bool on_map(int x, int y) {
    using namespace distance_map_detail;
    return unsigned(x + PAD) < unsigned(SPAN) && unsigned(y + PAD) < unsigned(SPAN);
}

inline const uint8_t* map_entry(int x, int y) {
    using namespace distance_map_detail;
    return squared + (x + PAD) * STRIDE + (y + PAD);
}

// The sum of the map over a piece of at most SHORT steps in each axis from
// the position at entry, through the piece table.
inline int32_t short_piece_sum(const uint8_t* entry, int wx, int wy) {
    using line_walk_detail::SHORT;
    return line_walk_detail::sum_table_line(entry,
                                            line_walk_detail::short_lines[wx + SHORT][wy + SHORT]);
}

// The rest of a measuring curve walk from w, its step i next with that
// step's move (stepx, stepy) already taken from the differences: the
// drawing's rules, 16-bit fractions and positions included.
template <class Walk>
int32_t finish_walk(Walk& walk, MapWalker w, int32_t i, int32_t stepx, int32_t stepy, Point16 end,
                    int32_t room) {
    using line_walk_detail::SHORT;
    // The map entry of the walk's position while it is on the map, where a
    // short piece is summed from the piece table without further checks.
    const uint8_t* entry = on_map(w.x, w.y) ? map_entry(w.x, w.y) : nullptr;
    for (;;) {
        w.fx = int16_t(w.fx + stepx);
        w.fy = int16_t(w.fy + stepy);
        const int wx = int16_t(w.fx >> 8), wy = int16_t(w.fy >> 8);
        const int16_t nx = int16_t(w.x + wx), ny = int16_t(w.y + wy);
        if (entry != nullptr && unsigned(wx + SHORT) <= unsigned(2 * SHORT) &&
            unsigned(wy + SHORT) <= unsigned(2 * SHORT) && on_map(nx, ny)) {
            w.sum += short_piece_sum(entry, wx, wy);
            entry += wx * distance_map_detail::STRIDE + wy;
        } else {
            w.sum += measure_line_below(w.x, w.y, nx, ny, room - w.sum);
            entry = on_map(nx, ny) ? map_entry(nx, ny) : nullptr;
        }
        w.x = nx;
        w.y = ny;
        w.fx = int16_t(w.fx - 256 * wx);
        w.fy = int16_t(w.fy - 256 * wy);
        if (++i == walk.st.n) break;
        if (w.sum >= room) return w.sum;
        walk.next(stepx, stepy);
    }
    if (w.sum >= room) return w.sum;
    return w.sum + measure_line_below(w.x, w.y, end.x, end.y, room - w.sum);
}

// The differences of a walk with its constant term divided once: a cubic's
// third difference and a quadratic's second never change, so their share
// of each step, rounded by the step count, is the same on every step.
// x and y side by side (the other two lanes unused), so one instruction
// takes a difference of both axes.
using Pair = int32_t __attribute__((vector_size(16)));

struct CubicSteps {
    Pair f, s2, r3, h;
    int k;
    explicit CubicSteps(const CubicWalk& w)
        : f{w.fx, w.fy, 0, 0},
          s2{w.s2x, w.s2y, 0, 0},
          r3{w.st.r(w.s3x), w.st.r(w.s3y), 0, 0},
          h{w.st.h, w.st.h, 0, 0},
          k(w.st.k) {}
    Pair next() {
        const Pair step = (f + h) >> k;
        f += (s2 + h) >> k;
        s2 += r3;
        return step;
    }
    void store(CubicWalk& w) const {
        w.fx = f[0];
        w.fy = f[1];
        w.s2x = s2[0];
        w.s2y = s2[1];
    }
};

struct QuadraticSteps {
    Pair f, r2, h;
    int k;
    explicit QuadraticSteps(const QuadraticWalk& w)
        : f{w.fx, w.fy, 0, 0},
          r2{w.st.r(w.s2x), w.st.r(w.s2y), 0, 0},
          h{w.st.h, w.st.h, 0, 0},
          k(w.st.k) {}
    Pair next() {
        const Pair step = (f + h) >> k;
        f += r2;
        return step;
    }
    void store(QuadraticWalk& w) const {
        w.fx = f[0];
        w.fy = f[1];
    }
};

inline CubicSteps fast_steps(const CubicWalk& w) { return CubicSteps(w); }
inline QuadraticSteps fast_steps(const QuadraticWalk& w) { return QuadraticSteps(w); }

// The cost of a curve walk (Walk is CubicWalk or QuadraticWalk), exact when
// below room; once the sum reaches room the walk stops, and the sum is then
// some value at or above room.
//
// While the walk stays on the map in moves of fewer than 127 units, its
// position is kept as one fixed-point number per axis, whole units times
// 256 plus the fraction: the drawing's 16-bit fraction stays in 0..255
// after every step and such a move cannot wrap it, so adding the move and
// shifting gives the drawing's whole positions. A step that leaves the map
// or moves further goes on by the drawing's rules.
template <class Walk>
int32_t measure_walk(Walk& walk, Point16 start, Point16 end, int32_t room) {
    using line_walk_detail::SHORT;
    constexpr int FAR = 126;  // the longest move kept in fixed point
    int x = start.x, y = start.y;
    if (!on_map(x, y)) {
        int32_t stepx, stepy;
        walk.next(stepx, stepy);
        return finish_walk(walk, MapWalker{start.x, start.y}, 0, stepx, stepy, end, room);
    }
    auto steps = fast_steps(walk);
    const uint8_t* entry = map_entry(x, y);
    Pair fixed{x * 256 + 128, y * 256 + 128, 0, 0};
    int32_t sum = 0;
    const int32_t n = walk.st.n;
    for (int32_t i = 0; i < n; ++i) {
        if (sum >= room) return sum;
        const Pair step = steps.next();
        const Pair next = fixed + step;
        const Pair whole = next >> 8;
        const int nx = whole[0], ny = whole[1];
        const int wx = nx - x, wy = ny - y;
        if (unsigned(wx + SHORT) <= unsigned(2 * SHORT) &&
            unsigned(wy + SHORT) <= unsigned(2 * SHORT) && on_map(nx, ny)) {
            sum += short_piece_sum(entry, wx, wy);
            entry += wx * distance_map_detail::STRIDE + wy;
        } else if (unsigned(wx + FAR) <= unsigned(2 * FAR) &&
                   unsigned(wy + FAR) <= unsigned(2 * FAR) && on_map(nx, ny)) {
            sum += measure_line_below(int16_t(x), int16_t(y), int16_t(nx), int16_t(ny), room - sum);
            entry = map_entry(nx, ny);
        } else {
            steps.store(walk);
            const MapWalker w{int16_t(x), int16_t(y), int16_t(fixed[0] & 255),
                              int16_t(fixed[1] & 255), sum};
            return finish_walk(walk, w, i, step[0], step[1], end, room);
        }
        fixed = next;
        x = nx;
        y = ny;
    }
    if (sum >= room) return sum;
    return sum + measure_line_below(int16_t(x), int16_t(y), end.x, end.y, room - sum);
}

// What draw_segment in MODE_MEASURE adds to fit_cost, measured on the
// distance map: exact when below room (room > 0), else some value at or
// above room.
int32_t measure_segment(const uint8_t* c, int d, int32_t room) {
    const int pp = d - 3, n = d + 3, nn = d + 6;
    switch (c[d] & SEG_KIND_MASK) {
        case SEG_LINE: {
            const Point16 p0 = scaled_point(c, d, 1), p1 = scaled_point(c, n, 1);
            return measure_line_below(p0.x, p0.y, p1.x, p1.y, room);
        }
        case SEG_SMOOTH_FORWARD: {
            const Point16 g = segment_guide(c, d, 1);
            const Point16 s = scaled_point(c, d, 1), e = scaled_point(c, n, 1);
            QuadraticWalk qw;
            if (!start_quadratic(g, s, e, false, qw))
                return measure_line_below(s.x, s.y, e.x, e.y, room);
            return measure_walk(qw, qw.start, qw.end, room);
        }
        case SEG_SMOOTH_BACKWARD: {
            const Point16 g = segment_guide(c, d, 1);
            const Point16 s = scaled_point(c, n, 1), e = scaled_point(c, d, 1);
            QuadraticWalk qw;
            if (!start_quadratic(g, s, e, true, qw))
                return measure_line_below(e.x, e.y, s.x, s.y, room);
            return measure_walk(qw, qw.start, qw.end, room);
        }
        default: {
            const Point16 p0 = scaled_point(c, d, 1), p1 = scaled_point(c, n, 1);
            CubicWalk cw;
            if (!start_cubic(scaled_point(c, pp, 1), p0, p1, scaled_point(c, nn, 1), cw))
                return measure_line_below(p0.x, p0.y, p1.x, p1.y, room);
            return measure_walk(cw, p0, p1, room);
        }
    }
}

// The order in which cost_reusing_segments measures the segments of a window of
// last + 1 segments that are not in the cache: from the middle outwards (the
// trials change the point in the middle, whose segments change the most),
// ties in window order.
constexpr int ORDERED = 8;  // windows of fitting have five segments
using MiddleOut = std::array<std::array<int8_t, ORDERED>, ORDERED>;
constexpr MiddleOut make_middle_out() {
    MiddleOut order{};
    for (int last = 0; last < ORDERED; ++last) {
        int filled = 0;
        for (int t = 0; t <= last; ++t)
            for (int k = 0; k <= last; ++k)
                if ((2 * k > last ? 2 * k - last : last - 2 * k) == t)
                    order[last][filled++] = int8_t(k);
    }
    return order;
}
constexpr MiddleOut middle_out = make_middle_out();

// The cost of the window from..to of contour c (cyclic copies in place):
// the segments measured before count first, then the others are measured
// while the cost is below limit, from the middle of the window outwards.
// Costs only grow, so a window that reaches the limit is answered either
// way; its cost is then some value at or above the limit. Below it, the
// order of the sum does not matter, so any order gives the same answer;
// this one reaches the limit soonest in the trials.
int32_t cost_reusing_segments(const uint8_t* c, int len, int from, int to, int32_t limit) {
    int32_t sum = 0;
    // Measures one segment and keeps its cost; false once the limit is
    // reached: the lines after it were left out, so the cost is known only
    // below it.
    auto measure = [&](const SegmentKey& key, int d) {
        const int32_t room = limit - sum;
        if (room <= 0) return false;
        const int32_t cost = measure_segment(c, d, room);
        sum += cost;
        if (cost >= room) return false;
        store_segment_cost(key, cost);
        return true;
    };
    const int last = (to - from - 1) / 3;  // index of the window's last segment
    if (last >= ORDERED) {
        // Longer windows (not measured by fitting) are measured in window order.
        for (int i = from; i < to; i += 3) {
            const int d = wrap_offset(i, len);
            const SegmentKey key = segment_key(c, d);
            int32_t cost;
            if (find_segment_cost(key, cost))
                sum += cost;
            else if (!measure(key, d))
                return sum;
        }
        return sum;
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
            sum += cost;
        else
            missing |= 1u << k;
    }
    for (int j = 0; missing != 0; ++j) {
        const int k = middle_out[last][j];
        if ((missing >> k & 1u) == 0) continue;
        missing &= ~(1u << k);
        if (!measure(keys[k], offsets[k])) return sum;
    }
    return sum;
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

int32_t window_cost_below(int16_t from, int16_t to, int32_t limit) {
    const int16_t len = contours.work_len;
    // As draw_contour: an empty contour costs nothing, a longer one than the
    // buffer can hold is not measured.
    if (len <= 0 || len > MAX_CONTOUR_BYTES) return 0;
    uint8_t* c = contours.work_contour;
    make_cyclic(c, len);
    if (to - from > len) {
        from = 0;
        to = len;
    }
    return cost_reusing_segments(c, len, from, to, limit);
}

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
    if (plain_) return window_cost_below(int16_t(p_ - 6), int16_t(p_ + 9), limit);
    int32_t sum = fixed_;
    // The moving segments are measured without asking the cache first: a
    // nudged place is seldom measured twice (about 3 % of them hit), and a
    // look-up costs more than the walks it would spare. A segment measured
    // in full is still kept for the trials that come back to it.
    for (int j = 0; j < moving_count_; ++j) {
        const int32_t room = limit - sum;
        if (room <= 0) return sum;
        const int32_t cost = measure_segment(c_, moving_[j], room);
        sum += cost;
        if (cost >= room) return sum;
        store_segment_cost(segment_key(c_, moving_[j]), cost);
    }
    return sum;
}
