// A contour's exact curves placed for a font outline. A traced point stands
// for a boundary cell, which covers the unit square from (x, y) to
// (x + 1, y + 1): the drawn curves run through the squares' corners, inside
// the ink on the right and bottom. For a font the contour is taken through
// the cells' centres and offset away from the ink by half a unit along the
// nearer grid axis, so that it lies on the ink's edge.
#pragma once

#include <cstdint>
#include <vector>

#include "model/model.h"
#include "geometry/curves.h"

// A closed outline: segment i starts where segment i - 1 ends (cyclic);
// smooth[i] tells whether the outline turns smoothly at segments[i].from.
struct placed_contour {
    std::vector<curve_segment> segments;
    std::vector<uint8_t> smooth;
};

enum class outline_place {
    drawn,        // the curves as the editor draws them (export)
    centre_line,  // through the cells' centres, no offset
    ink_edge,     // through the centres, offset to the ink's edge
};

// The half unit between a cell's centre and its edge.
constexpr double INK_EDGE_OFFSET = 0.5;
// A miter longer than this (in grid units) is bevelled.
constexpr double MITER_LIMIT = 2.0;

// The tracer keeps the ink on the left of the direction of travel (on the
// screen, y downward), outer boundaries and holes alike, so the offset goes
// to the right of travel: outward on outer contours, inward on holes.
//
// How far: a straight run of cells reaches half a unit past its centres'
// line along the axis it steps in, so an edge of direction t moves
// 0.5 * max(|tx|, |ty|) along its normal: half a unit across horizontal and
// vertical edges (a block's outline lies on its cells' outer edges), 0.35
// across a diagonal staircase, whose ink a uniform half unit would overstate
// by 0.15 per unit of length.
//
// On-curve points move to the meeting point of the offset lines beside them
// (the miter of their tangents). A quadratic's control point moves to the
// meeting point of its two offset legs; a cubic's handles keep their
// directions and get the lengths that bring the curve closest to points of
// the original moved along their own normals. A turn back on itself (a
// one-cell spike, a 2-point contour) gets a square cap reaching the same
// distance beyond the point, a miter longer than MITER_LIMIT a bevel.
placed_contour place_contour(const std::vector<control_point>& points, outline_place place);

// Signed area enclosed by the outline, exact for its curves; positive when it
// runs counter-clockwise on the screen (y downward), as the tracer's outer
// boundaries do.
double placed_area(const placed_contour& contour);
