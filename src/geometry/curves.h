// The exact curves behind the editor's segment drawing, in floating point:
// every control point starts one line, quadratic or cubic Bezier segment to
// the next point, with the guide points, tangents and degenerate fallbacks
// of the segment drawing.
#pragma once

#include <cstddef>
#include <vector>

#include "model/model.h"

struct curve_point {
    double x, y;
};

enum class curve_kind { line, quadratic, cubic };

struct curve_segment {
    curve_kind kind;
    curve_point from;
    curve_point c1;  // quadratic: the control point; cubic: the first control point
    curve_point c2;  // cubic: the second control point
    curve_point to;
};

// The contours of one character.
using glyph_contours = std::vector<std::vector<control_point>>;

// One segment per point, segment i from point i to point i + 1 (cyclic), in
// grid units (y downward).
std::vector<curve_segment> contour_curves(const std::vector<control_point>& points);

// Point at parameter t in 0..1.
curve_point curve_at(const curve_segment& s, double t);

// Whether the contour turns smoothly through point i: the segment arriving at
// it and the one leaving it share their tangent direction, exactly, or by
// the construction of the segment kinds (a smooth-both curve continued by a
// smooth-forward one, a smooth-backward one continued by a smooth-both one),
// where the guide point is the quarter-rounded tangent.
bool smooth_at(const std::vector<control_point>& points, const std::vector<curve_segment>& curves,
               size_t i);
