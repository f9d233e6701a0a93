// The guide point of the one-sided curve segments, the one rule the drawing
// (fixed point, render/curve_walk.h) and the exported curves (floating point,
// geometry/curves.cpp) both follow.
//
// A smooth-forward segment from S to E leaves S along G -> S; a
// smooth-backward one from P to S arrives at S along S -> G (it is walked
// from S). G is the point beyond S (before S for forward, after S for
// backward), except where a smooth-both segment meets the curve at S: then G
// is S moved by a quarter of the way from the segment's other end to the
// point beyond S, the cubic's tangent at S, rounded to nearest with halves
// upward.
#pragma once

#include <cstdint>

#include "model/model.h"

struct GridPoint {
    int x, y;
};

// A quarter of a coordinate difference, rounded to nearest, halves upward.
constexpr int quarter(int v) { return (v + 2) >> 2; }

// The points i - 1 .. i + 2 around the segment of point i and the kinds of
// points i - 1 and i + 1 (segment bits only).
struct SegmentSurroundings {
    GridPoint before, start, end, after;
    uint8_t kind_before, kind_end;
};

// The guide point of the segment of point i when its kind is
// SEG_SMOOTH_FORWARD or SEG_SMOOTH_BACKWARD.
constexpr GridPoint guide_point(uint8_t kind, const SegmentSurroundings& p) {
    const bool forward = kind == SEG_SMOOTH_FORWARD;
    const GridPoint s = forward ? p.start : p.end;
    const GridPoint beyond = forward ? p.before : p.after;
    const GridPoint other = forward ? p.end : p.start;
    const uint8_t kind_at_s = forward ? p.kind_before : p.kind_end;
    if (kind_at_s != SEG_SMOOTH_BOTH) return beyond;
    return GridPoint{s.x + quarter(beyond.x - other.x), s.y + quarter(beyond.y - other.y)};
}
