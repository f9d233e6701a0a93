// The walk of the segment curves shared by drawing and measuring: the step
// count of a chord, the forward differences of the quadratic and cubic walks
// (fixed point, 8 fractional bits), the guide point of a quadratic and the
// cyclic view of the work contour every point's neighbours are read from.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "model/guide_point.h"
#include "model/model.h"
#include "render/small_division.h"

struct Point16 {
    int16_t x, y;
};

namespace curve_walk {

inline int16_t abs16(int v) { return int16_t(v < 0 ? -v : v); }

// Chebyshev length of the vector (vx, vy).
inline int16_t chebyshev(int vx, int vy) {
    const int16_t ax = abs16(vx);
    const int16_t ay = abs16(vy);
    return ax > ay ? ax : ay;
}

// Step count of a curve: the smallest power of two, at least 2, not below
// chord / 4, and division by it rounded to nearest.
struct Steps {
    int32_t n;
    int k;
    int32_t h;
    int32_t r(int32_t v) const { return (v + h) >> k; }
};

constexpr Steps steps_for_chord(int16_t chord) {
    // The smallest power of two not below chord / 4, and at least 2.
    const int least = chord / 4;
    const unsigned n = least > 2 ? std::bit_ceil(unsigned(least)) : 2u;
    return Steps{int32_t(n), std::countr_zero(n), int32_t(n / 2)};
}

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
inline bool start_cubic(Point16 a, Point16 p0, Point16 p1, Point16 b, CubicWalk& w) {
    const int16_t chord = chebyshev(p1.x - p0.x, p1.y - p0.y);
    const int16_t la = chebyshev(p1.x - a.x, p1.y - a.y);
    const int16_t lb = chebyshev(b.x - p0.x, b.y - p0.y);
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
inline bool start_quadratic(Point16 g, Point16 s, Point16 e, bool backward, QuadraticWalk& w) {
    const int16_t chord = chebyshev(e.x - s.x, e.y - s.y);
    const int16_t tangent_len = chebyshev(s.x - g.x, s.y - g.y);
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

// The point at byte offset `offset` of a contour, its coordinates times m
// (2 on the screen, 1 on the grid).
inline Point16 scaled_point(const uint8_t* contour, int offset, int m) {
    return Point16{int16_t(contour[offset + 1] * m), int16_t(contour[offset + 2] * m)};
}

// Makes the bytes right in front of and right behind the work contour the
// cyclic continuation of it, so every point's two neighbours on either side
// are at fixed offsets.
inline void make_cyclic(uint8_t* contour, int len) {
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

// The guide point of the one-sided segment at byte offset d of a contour
// (cyclic copies in place), its coordinates times m.
inline Point16 segment_guide(const uint8_t* c, int d, int m) {
    auto point = [c](int o) { return GridPoint{c[o + 1], c[o + 2]}; };
    const SegmentSurroundings around{point(d - 3),
                                     point(d),
                                     point(d + 3),
                                     point(d + 6),
                                     uint8_t(c[d - 3] & SEG_KIND_MASK),
                                     uint8_t(c[d + 3] & SEG_KIND_MASK)};
    const GridPoint g = guide_point(uint8_t(c[d] & SEG_KIND_MASK), around);
    return Point16{int16_t(g.x * m), int16_t(g.y * m)};
}

}  // namespace curve_walk
