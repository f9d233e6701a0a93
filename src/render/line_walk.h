// The line rasteriser as a template over its pixel sink, and the measuring
// of a line against the distance map that fitting uses (both inline, so the
// curve walks call them without a call per piece).
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "model/model.h"
#include "render/distance_map.h"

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
// The pixels of every line of at most SHORT steps in each axis, as offsets
// in the distance map from its first pixel. Curves are walked in such
// pieces; a table walk has no branch to mispredict.
constexpr int SHORT = 4;
struct ShortLine {
    int count;                   // pixels, both ends included; 0 for a line of length zero
    int16_t offsets[SHORT + 1];  // the places past count are 0: the first pixel
    int unused;                  // SHORT + 1 - count
};
using ShortLines = std::array<std::array<ShortLine, 2 * SHORT + 1>, 2 * SHORT + 1>;
constexpr ShortLines make_short_lines() {
    ShortLines lines{};
    for (int dx = -SHORT; dx <= SHORT; ++dx)
        for (int dy = -SHORT; dy <= SHORT; ++dy) {
            ShortLine& line = lines[dx + SHORT][dy + SHORT];
            rasterise(int16_t(0), int16_t(0), int16_t(dx), int16_t(dy),
                      [&line](int16_t x, int16_t y) {
                          line.offsets[line.count++] = int16_t(x * distance_map_detail::STRIDE + y);
                      });
            line.unused = SHORT + 1 - line.count;
        }
    return lines;
}
inline constexpr ShortLines short_lines = make_short_lines();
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
    if (ax <= line_walk_detail::SHORT && ay <= line_walk_detail::SHORT) {
        const line_walk_detail::ShortLine& line =
            line_walk_detail::short_lines[dx + line_walk_detail::SHORT]
                                         [dy + line_walk_detail::SHORT];
        // All places are read (the unused ones read the first pixel, which
        // is taken back as many times), so the sum has no branch.
        int32_t sum = -line.unused * int32_t(at[0]);
        for (int k = 0; k <= line_walk_detail::SHORT; ++k) sum += at[line.offsets[k]];
        return sum;
    }
    // In the rasteriser the axis of the longer difference gains n on every
    // pass and so steps on every pass; the other steps whenever its error
    // passes n. The walk ends after n passes, on the far end.
    const int n = ax > ay ? ax : ay;
    const int step_x = line_walk_detail::sign(dx) * STRIDE, step_y = line_walk_detail::sign(dy);
    const int major = ax == n ? step_x : step_y;
    const int minor = ax == n ? step_y : step_x;
    const int gain = ax == n ? ay : ax;
    int error = (n + 1) >> 1;
    int32_t sum = *at;
    constexpr int CHUNK = 8;  // passes between two looks at room
    for (int i = 0; i < n;) {
        const int stop = n - i > CHUNK ? i + CHUNK : n;
        for (; i < stop; ++i) {
            error += gain;
            at += major;
            if (error > n) {
                error -= n;
                at += minor;
            }
            sum += *at;
        }
        if (sum >= room) return sum;
    }
    return sum;
}

// The whole line's sum.
inline int32_t measure_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    return measure_line_below(x0, y0, x1, y1, std::numeric_limits<int32_t>::max());
}
