// A character's contours as an SVG path with the exact curves of the
// segment kinds.
#pragma once

#include <string>

#include "geometry/curves.h"

// One path, viewBox 0 0 256 256, y downward, fill-rule nonzero; with
// show_points an overlay of the control points coloured by segment kind.
std::string svg_document(const glyph_contours& outlines, bool show_points);
