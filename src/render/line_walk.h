// The line rasteriser as a template over its pixel sink, and the measuring
// of a line against the distance map that fitting uses (both inline, so the
// curve walks call them without a call per piece).
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/model.h"
#include "render/distance_map.h"
#include "render/small_division.h"

namespace line_walk_detail {
constexpr int sign(int v) { return (v > 0) - (v < 0); }
}  // namespace line_walk_detail

// The line rasteriser: hands the n + 1 pixels of the line to plot, both ends
// included; nothing at all for a line of length zero.
template <class Plot>
constexpr void rasterise(int16_t x0, int16_t y0, int16_t x1, int16_t y1, Plot plot) {
    const int16_t dx = int16_t(x1 - x0);
    const int16_t dy = int16_t(y1 - y0);
    if (dx == 0 && dy == 0) return;
    const int16_t ax = int16_t(dx < 0 ? -dx : dx);
    const int16_t ay = int16_t(dy < 0 ? -dy : dy);
    const int16_t n = ax > ay ? ax : ay;
    const int16_t sx = int16_t(line_walk_detail::sign(dx));
    const int16_t sy = int16_t(line_walk_detail::sign(dy));
    int16_t ex = int16_t((n + 1) >> 1);
    int16_t ey = ex;
    plot(x0, y0);
    int16_t x = x0;
    int16_t y = y0;
    do {
        ex = int16_t(ex + ax);
        ey = int16_t(ey + ay);
        if (ex > n) {
            ex = int16_t(ex - n);
            x = int16_t(x + sx);
        }
        if (ey > n) {
            ey = int16_t(ey - n);
            y = int16_t(y + sy);
        }
        plot(x, y);
    } while (x != x1 || y != y1);
}

namespace line_walk_detail {
// The pixels of every line of at most REACH steps in each axis, as offsets
// in the distance map from its first pixel; a table walk has no branch to
// mispredict.
template <int REACH>
struct TableLine {
    int count;                   // pixels, both ends included; 0 for a line of length zero
    int16_t offsets[REACH + 1];  // the places past count are 0: the first pixel
    int unused;                  // REACH + 1 - count
    int end;                     // the offset of the last pixel (0 for a line of length zero)
};
template <int REACH>
using TableLines = std::array<std::array<TableLine<REACH>, 2 * REACH + 1>, 2 * REACH + 1>;
template <int REACH>
constexpr TableLines<REACH> make_table_lines() {
    TableLines<REACH> lines{};
    for (int dx = -REACH; dx <= REACH; ++dx)
        for (int dy = -REACH; dy <= REACH; ++dy) {
            TableLine<REACH>& line = lines[dx + REACH][dy + REACH];
            rasterise(int16_t(0), int16_t(0), int16_t(dx), int16_t(dy),
                      [&line](int16_t x, int16_t y) {
                          line.offsets[line.count++] = int16_t(x * distance_map_detail::STRIDE + y);
                      });
            line.unused = REACH + 1 - line.count;
            line.end = line.count == 0 ? 0 : line.offsets[line.count - 1];
        }
    return lines;
}
// All places are read (the unused ones read the first pixel, which is taken
// back as many times), so the sum has no branch.
template <int REACH>
inline int32_t sum_table_line(const uint8_t* at, const TableLine<REACH>& line) {
    int32_t sum = -line.unused * int32_t(at[0]);
    for (int k = 0; k <= REACH; ++k) sum += at[line.offsets[k]];
    return sum;
}
// Curves are walked in pieces of at most SHORT steps.
constexpr int SHORT = 4;
using ShortLine = TableLine<SHORT>;
inline constexpr TableLines<SHORT> short_lines = make_table_lines<SHORT>();
// Lines of up to MEDIUM steps, most of the lines fitting measures.
constexpr int MEDIUM = 8;
inline constexpr TableLines<MEDIUM> medium_lines = make_table_lines<MEDIUM>();
}  // namespace line_walk_detail

namespace line_walk_detail {
// 16 set bytes then 16 clear ones: the 16 bytes from tail_mask + 16 - k keep
// the first k bytes of a load.
alignas(32) inline constexpr uint8_t tail_mask[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The sum of the count >= 1 bytes from first. Loads 16 bytes at a time, so
// up to 15 bytes past the last are read (and left out): the map's tail
// keeps that inside it.
inline int32_t sum_bytes(const uint8_t* first, int count) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for (; count > 16; count -= 16, first += 16)
        sums = _mm_add_epi64(
            sums, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), zero));
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail_mask + 16 - count));
    const __m128i bytes =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), mask);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, zero));
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
#else
    int32_t sum = 0;
    for (int k = 0; k < count; ++k) sum += first[k];
    return sum;
#endif
}

// The count places from at, STEP bytes apart: up to 16 in one go through
// an unrolled sequence entered at the count'th place, longer ones 16 at a
// time with a look at room in between (reaching it stops the sum there).
template <int STEP>
inline int32_t sum_column(const uint8_t* at, int count, int32_t room) {
    int32_t s = 0;
    for (; count > 16; count -= 16, at += 16 * STEP) {
        for (int k = 0; k < 16; ++k) s += at[k * STEP];
        if (s >= room) return s;
    }
    switch (count) {
        case 16:
            s += at[15 * STEP];
            [[fallthrough]];
        case 15:
            s += at[14 * STEP];
            [[fallthrough]];
        case 14:
            s += at[13 * STEP];
            [[fallthrough]];
        case 13:
            s += at[12 * STEP];
            [[fallthrough]];
        case 12:
            s += at[11 * STEP];
            [[fallthrough]];
        case 11:
            s += at[10 * STEP];
            [[fallthrough]];
        case 10:
            s += at[9 * STEP];
            [[fallthrough]];
        case 9:
            s += at[8 * STEP];
            [[fallthrough]];
        case 8:
            s += at[7 * STEP];
            [[fallthrough]];
        case 7:
            s += at[6 * STEP];
            [[fallthrough]];
        case 6:
            s += at[5 * STEP];
            [[fallthrough]];
        case 5:
            s += at[4 * STEP];
            [[fallthrough]];
        case 4:
            s += at[3 * STEP];
            [[fallthrough]];
        case 3:
            s += at[2 * STEP];
            [[fallthrough]];
        case 2:
            s += at[1 * STEP];
            [[fallthrough]];
        default:
            s += at[0];
    }
    return s;
}

// The line walked run by run. In the rasteriser the minor axis's error e
// stays in 1..n; it starts at e0 = (n + 1) / 2, gains g on every pass and
// the axis steps on the pass that takes it past n, which then takes n off.
// The pixels between two steps share the minor coordinate: a run along the
// major axis. The first step comes after t = (n - e0) / g + 1 pixels, and
// n - e0 = n / 2 makes that t = (n / g) / 2 + 1. After a step e is in 1..g,
// and with n = q g + r the next step comes after (n - e) / g + 1 =
// q + 1 - [e > r] passes, leaving e - r (e > r) or e + g - r: no division
// per run. The g steps end g runs; the last run takes the pixels left of
// the n + 1.
//
// at is the first pixel, STEP the step along the major axis in the map,
// minor the one along the other; ALONG_Y: the major axis is y, whose runs
// are rows of bytes. Kept out of line: the callers inline the short lines'
// paths, and a long line pays the call back.
template <bool ALONG_Y, int STEP>
[[gnu::noinline]] int32_t measure_runs(const uint8_t* at, int n, int gain, int minor,
                                       int32_t room) {
    // A run of count pixels from at; at moves on to the run's last pixel.
    const auto sum_run = [&](const uint8_t*& from, int count) {
        int32_t s = 0;
        if constexpr (ALONG_Y)
            s = sum_bytes(STEP > 0 ? from : from - (count - 1), count);
        else
            s = sum_column<STEP>(from, count, room);
        from += (count - 1) * STEP;
        return s;
    };
    if (gain == 0) return sum_run(at, n + 1);
    const small_division_detail::Reciprocal& reciprocal = small_division_detail::reciprocals[gain];
    const int q = int((uint64_t(n) * reciprocal.multiplier) >> reciprocal.shift);
    const int r = n - q * gain;
    int len = (q >> 1) + 1;
    int error = ((n + 1) >> 1) + len * gain - n;
    int left = n + 1;
    int32_t sum = 0;
    for (int k = 0; k < gain; ++k) {
        sum += sum_run(at, len);
        if (sum >= room) return sum;
        at += STEP + minor;
        left -= len;
        const bool short_run = error > r;
        len = short_run ? q : q + 1;
        error += short_run ? -r : gain - r;
    }
    return sum + sum_run(at, left);
}

// The other lines: the longer axis steps on every pass, the shorter one
// whenever its error passes n. Kept out of line, as measure_runs.
[[gnu::noinline]] inline int32_t measure_steep(const uint8_t* at, int n, int gain, int major,
                                               int minor, int32_t room) {
    // The error starts at e0 = (n + 1) / 2, gains g a pass and stays in
    // 1..n, so after k passes the shorter axis has stepped
    // m = (e0 - 1 + k g) / n times. Each pass's m comes from its own
    // multiplication by the reciprocal of n, and no pass waits on the
    // error of the one before.
    const small_division_detail::Reciprocal& by_n = small_division_detail::reciprocals[n];
    uint64_t gained = uint64_t(((n + 1) >> 1) - 1);
    const uint8_t* const first = at;
    int along = 0;
    int32_t sum = *at;
    constexpr int CHUNK = 8;  // passes between two looks at room
    for (int left = n;;) {
        int passes = left < CHUNK ? left : CHUNK;
        left -= passes;
        do {
            gained += uint64_t(gain);
            along += major;
            const int steps = int((gained * by_n.multiplier) >> by_n.shift);
            sum += first[along + steps * minor];
        } while (--passes != 0);
        if (left == 0 || sum >= room) return sum;
    }
}
}  // namespace line_walk_detail

// The sum of the distance map over the pixels of the line, exact when below
// room; once the sum reaches room the rest of the line may be left out, and
// the sum is then some value at or above room. When both ends lie on the map
// every pixel does (they stay within the ends' box), and the walk moves a
// map index instead of looking up each position.
inline int32_t measure_line_below(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int32_t room) {
    using namespace distance_map_detail;
    constexpr int LO = -PAD, HI = GRID_SIZE - 1 + PAD;
    if (x0 < LO || x0 > HI || y0 < LO || y0 > HI || x1 < LO || x1 > HI || y1 < LO || y1 > HI) {
        int32_t sum = 0;
        rasterise(x0, y0, x1, y1,
                  [&sum](int16_t x, int16_t y) { sum += distance_map_lookup(x, y); });
        return sum;
    }
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return 0;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const uint8_t* at = squared + (x0 + PAD) * STRIDE + (y0 + PAD);
    using line_walk_detail::MEDIUM;
    using line_walk_detail::SHORT;
    if (ax <= SHORT && ay <= SHORT)
        return line_walk_detail::sum_table_line(
            at, line_walk_detail::short_lines[dx + SHORT][dy + SHORT]);
    if (ax <= MEDIUM && ay <= MEDIUM)
        return line_walk_detail::sum_table_line(
            at, line_walk_detail::medium_lines[dx + MEDIUM][dy + MEDIUM]);
    // In the rasteriser the axis of the longer difference gains n on every
    // pass and so steps on every pass; the other steps whenever its error
    // passes n. The walk ends after n passes, on the far end.
    const int n = ax > ay ? ax : ay;
    const int step_x = line_walk_detail::sign(dx) * STRIDE, step_y = line_walk_detail::sign(dy);
    const int major = ax == n ? step_x : step_y;
    const int minor = ax == n ? step_y : step_x;
    const int gain = ax == n ? ay : ax;
    // Long runs (the minor axis steps at most every 8th pass) are summed a
    // run at a time; a run along y is a row of bytes in the map.
    if (8 * gain <= n) {
        using line_walk_detail::measure_runs;
        if (ax == n)
            return dx > 0 ? measure_runs<false, STRIDE>(at, n, gain, minor, room)
                          : measure_runs<false, -STRIDE>(at, n, gain, minor, room);
        return dy > 0 ? measure_runs<true, 1>(at, n, gain, minor, room)
                      : measure_runs<true, -1>(at, n, gain, minor, room);
    }
    return line_walk_detail::measure_steep(at, n, gain, major, minor, room);
}

// The whole line's sum.
inline int32_t measure_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    return measure_line_below(x0, y0, x1, y1, std::numeric_limits<int32_t>::max());
}
