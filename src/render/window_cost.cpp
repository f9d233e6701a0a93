// Fitting's measuring with the shortcuts: segment costs summed from the
// distance map along the same curve walks the drawing takes, reused from the
// segment cache, and stopped once a window's cost reaches the limit a trial
// asks about.
#include "render/window_cost.h"

#include <array>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    Pair f, s2, s3, r3, h;
    Steps st;
    Pair next() {
        const Pair step = (f + h) >> st.k;
        f += (s2 + h) >> st.k;
        s2 += r3;
        return step;
    }
    // The walk as the drawing keeps it, from where these steps are.
    CubicWalk walk() const { return CubicWalk{st, f[0], f[1], s2[0], s2[1], s3[0], s3[1]}; }
};

struct QuadraticSteps {
    Pair f, s2, r2, h;
    Steps st;
    explicit QuadraticSteps(const QuadraticWalk& w)
        : f{w.fx, w.fy, 0, 0},
          s2{w.s2x, w.s2y, 0, 0},
          r2{w.st.r(w.s2x), w.st.r(w.s2y), 0, 0},
          h{w.st.h, w.st.h, 0, 0},
          st(w.st) {}
    Pair next() {
        const Pair step = (f + h) >> st.k;
        f += r2;
        return step;
    }
    QuadraticWalk walk() const {
        QuadraticWalk w{};
        w.st = st;
        w.fx = f[0];
        w.fy = f[1];
        w.s2x = s2[0];
        w.s2y = s2[1];
        return w;
    }
};

// The step counts of the chords of grid points (0..255), looked up instead
// of worked out for each curve.
constexpr std::array<Steps, 256> make_grid_steps() {
    std::array<Steps, 256> steps{};
    for (int chord = 0; chord < 256; ++chord)
        steps[size_t(chord)] = steps_for_chord(int16_t(chord));
    return steps;
}
constexpr std::array<Steps, 256> grid_steps = make_grid_steps();

// start_cubic for the segment at offset d of a contour of grid points (every
// coordinate 0..255, which fitting's contours are): lengths below 256, so
// each tangent's division is grid_round_div, and the differences are formed
// side by side. False when a tangent has length zero (the segment is then a
// line).
inline bool start_grid_cubic(const uint8_t* c, int d, CubicSteps& out) {
    const int ax = c[d - 2], ay = c[d - 1], x0 = c[d + 1], y0 = c[d + 2];
    const int x1 = c[d + 4], y1 = c[d + 5], bx = c[d + 7], by = c[d + 8];
    const int la = chebyshev(x1 - ax, y1 - ay), lb = chebyshev(bx - x0, by - y0);
    if (la == 0 || lb == 0) return false;
    const int chord = chebyshev(x1 - x0, y1 - y0);
    const Steps st = grid_steps[size_t(chord)];
    const int32_t scale = chord * 256;
    const Pair t0{grid_round_div((x1 - ax) * scale, la), grid_round_div((y1 - ay) * scale, la), 0,
                  0};
    const Pair t1{grid_round_div((bx - x0) * scale, lb), grid_round_div((by - y0) * scale, lb), 0,
                  0};
    const Pair along{x1 - x0, y1 - y0, 0, 0};
    const Pair h{st.h, st.h, 0, 0};
    const Pair c3 = t0 + t1 - along * 512;
    const Pair c2 = along * 768 - 2 * t0 - t1;
    out.s3 = 6 * c3;
    out.r3 = (out.s3 + h) >> st.k;
    out.s2 = 2 * c2 + out.r3;
    out.f = t0 + ((c2 + ((c3 + h) >> st.k) + h) >> st.k);
    out.h = h;
    out.st = st;
    return true;
}

// Whether a comparison's result has any lane set.
template <class Mask>
inline bool any_lane(Mask m) {
#if defined(__SSE2__)
    return _mm_movemask_epi8(__m128i(m)) != 0;
#else
    return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}

// The pieces of a walk's steps of at most REACH in each axis. A step's
// piece is the line from the walk's position to the next, both ends drawn,
// so its first pixel is the last pixel of the piece before. A piece keeps
// the map offsets of its pixels after the first, the places past the last
// pixel holding the last again (so the last place is always the piece's
// end); its sum is the first pixel's value plus its places, less `repeats`
// times the last place. A step of length zero draws nothing: its places
// are all the first pixel, taken back REACH + 1 times. Six covers all
// but about 6 in 1000 of the steps of traced outlines' curves (most move
// 2 to 4); every step loads REACH places, so a longer table costs more
// than the rare longer step measured as a line. A piece is padded to 16
// bytes, so none straddles a cache line.
constexpr int REACH = 6;
struct alignas(16) WalkPiece {
    int16_t offsets[REACH];
    int16_t repeats;
};
constexpr int PIECE_SIDE = 2 * REACH + 1;
using WalkPieces = std::array<WalkPiece, PIECE_SIDE * PIECE_SIDE>;
constexpr WalkPieces make_walk_pieces() {
    constexpr auto lines = line_walk_detail::make_table_lines<REACH>();
    WalkPieces pieces{};
    for (int dx = -REACH; dx <= REACH; ++dx)
        for (int dy = -REACH; dy <= REACH; ++dy) {
            const line_walk_detail::TableLine<REACH>& line = lines[dx + REACH][dy + REACH];
            WalkPiece& piece = pieces[size_t((dx + REACH) * PIECE_SIDE + dy + REACH)];
            if (line.count == 0) {
                piece.repeats = REACH + 1;
                continue;
            }
            for (int k = 0; k < REACH; ++k)
                piece.offsets[k] = line.offsets[k + 1 < line.count ? k + 1 : line.count - 1];
            piece.repeats = int16_t(REACH - (line.count - 1));
        }
    return pieces;
}
inline constexpr WalkPieces walk_pieces = make_walk_pieces();

// The piece of a move of at most REACH in each axis.
inline const WalkPiece& walk_piece(Pair move) {
    const auto* centre = reinterpret_cast<const char*>(&walk_pieces[REACH * PIECE_SIDE + REACH]);
#if defined(__SSE2__)
    // Both axes scaled to a byte offset in one multiply-add of 16-bit lanes.
    constexpr int ROW = PIECE_SIDE * int(sizeof(WalkPiece)), ONE = int(sizeof(WalkPiece));
    const __m128i scale = _mm_setr_epi16(ROW, ONE, 0, 0, 0, 0, 0, 0);
    const __m128i packed = _mm_packs_epi32(__m128i(move), __m128i(move));
    return *reinterpret_cast<const WalkPiece*>(centre +
                                               _mm_cvtsi128_si32(_mm_madd_epi16(packed, scale)));
#else
    return *reinterpret_cast<const WalkPiece*>(centre + (move[0] * PIECE_SIDE + move[1]) *
                                                            int(sizeof(WalkPiece)));
#endif
}

// The sum of a piece from entry, whose value is first; first becomes the
// value at the piece's end.
inline int32_t piece_sum(const uint8_t* entry, const WalkPiece& piece, int32_t& first) {
    int32_t sum = first;
    int32_t v = 0;
    for (int k = 0; k < REACH; ++k) {
        v = entry[piece.offsets[k]];
        sum += v;
    }
    first = v;
    return sum - piece.repeats * v;
}

// The cost of a curve walk (Steps is CubicSteps or QuadraticSteps), exact
// when below room; once the sum reaches room the walk stops, and the sum is
// then some value at or above room.
//
// While the walk stays on the map in moves of fewer than 127 units, its
// position is kept as one fixed-point number per axis, whole units times
// 256 plus the fraction: the drawing's 16-bit fraction stays in 0..255
// after every step and such a move cannot wrap it, so adding the move and
// shifting gives the drawing's whole positions. A step that leaves the map
// or moves further goes on by the drawing's rules.
//
// The common step, a piece of the table that ends on the map, is told from
// the others by one comparison of the move and the new position side by
// side: each lane offset so that its range starts at 0, compared unsigned.
template <class StepsT>
int32_t measure_walk(StepsT steps, Point16 start, Point16 end, int32_t room) {
    using distance_map_detail::PAD;
    using distance_map_detail::SPAN;
    using Lanes = uint32_t __attribute__((vector_size(16)));
    constexpr Lanes OFFSET{REACH, REACH, PAD, PAD};
    constexpr Lanes RANGE{2 * REACH, 2 * REACH, SPAN - 1, SPAN - 1};
    constexpr int FAR = 126;  // the longest move kept in fixed point
    const int32_t n = steps.st.n;
    if (!on_map(start.x, start.y)) {
        auto walk = steps.walk();
        int32_t stepx, stepy;
        walk.next(stepx, stepy);
        return finish_walk(walk, MapWalker{start.x, start.y}, 0, stepx, stepy, end, room);
    }
    const uint8_t* entry = map_entry(start.x, start.y);
    int32_t last = *entry;  // the value at the walk's position
    Pair fixed{start.x * 256 + 128, start.y * 256 + 128, 0, 0};
    Pair whole_at{start.x, start.y, 0, 0};  // the walk's position
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Not before the third step: stopping mispredicts, and costs more
        // than the step or two it saves.
        if (i >= 2 && sum >= room) return sum;
        const Pair step = steps.next();
        const Pair next = fixed + step;
        const Pair whole = next >> 8;
        const Pair move = whole - whole_at;
        const Lanes lanes = Lanes(__builtin_shufflevector(move, whole, 0, 1, 4, 5)) + OFFSET;
        if (!any_lane(lanes > RANGE)) {
            const WalkPiece& piece = walk_piece(move);
            sum += piece_sum(entry, piece, last);
            entry += piece.offsets[REACH - 1];
        } else {
            const int x = whole_at[0], y = whole_at[1];
            const int nx = whole[0], ny = whole[1], wx = nx - x, wy = ny - y;
            if (unsigned(wx + FAR) <= unsigned(2 * FAR) &&
                unsigned(wy + FAR) <= unsigned(2 * FAR) && on_map(nx, ny)) {
                sum += measure_line_below(int16_t(x), int16_t(y), int16_t(nx), int16_t(ny),
                                          room - sum);
                entry = map_entry(nx, ny);
                last = *entry;
            } else {
                auto walk = steps.walk();
                const MapWalker w{int16_t(x), int16_t(y), int16_t(fixed[0] & 255),
                                  int16_t(fixed[1] & 255), sum};
                return finish_walk(walk, w, i, step[0], step[1], end, room);
            }
        }
        fixed = next;
        whole_at = whole;
    }
    if (sum >= room) return sum;
    return sum +
           measure_line_below(int16_t(whole_at[0]), int16_t(whole_at[1]), end.x, end.y, room - sum);
}

// What draw_segment in MODE_MEASURE adds to fit_cost, measured on the
// distance map: exact when below room (room > 0), else some value at or
// above room. The contour's points are grid points.
int32_t measure_segment(const uint8_t* c, int d, int32_t room) {
    const int n = d + 3;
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
            return measure_walk(QuadraticSteps(qw), qw.start, qw.end, room);
        }
        case SEG_SMOOTH_BACKWARD: {
            const Point16 g = segment_guide(c, d, 1);
            const Point16 s = scaled_point(c, n, 1), e = scaled_point(c, d, 1);
            QuadraticWalk qw;
            if (!start_quadratic(g, s, e, true, qw))
                return measure_line_below(e.x, e.y, s.x, s.y, room);
            return measure_walk(QuadraticSteps(qw), qw.start, qw.end, room);
        }
        default: {
            const Point16 p0 = scaled_point(c, d, 1), p1 = scaled_point(c, n, 1);
            CubicSteps cs;
            if (!start_grid_cubic(c, d, cs))
                return measure_line_below(p0.x, p0.y, p1.x, p1.y, room);
            return measure_walk(cs, p0, p1, room);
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

int32_t window_cost_below(ContourView contour, int16_t from, int16_t to, int32_t limit) {
    const int16_t len = contour.len;
    // As draw_contour: an empty contour costs nothing, a longer one than the
    // buffer can hold is not measured.
    if (len <= 0 || len > contour.limit) return 0;
    uint8_t* c = contour.points;
    make_cyclic(c, len);
    if (to - from > len) {
        from = 0;
        to = len;
    }
    return cost_reusing_segments(c, len, from, to, limit);
}

MovedPointWindow::MovedPointWindow(ContourView contour, int16_t p)
    : c_(contour.points), contour_(contour), p_(p) {
    const int len = contour.len;
    if (len < 3 * SEGMENTS + 3 || len > contour.limit) {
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
    if (plain_) return window_cost_below(contour_, int16_t(p_ - 6), int16_t(p_ + 9), limit);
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
