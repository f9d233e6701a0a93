// Every outline of glyph_bitmap, traced to its close whatever its length:
// one continuing scan, each outline fitted right after it is traced when
// asked. An outline that the tracing's stores would not cut (4,091 chain
// codes, 329 points) is the one the tool's trace [--fit] yields; the others
// are whole here, and holes the scan passes by (a ring one cell thick) are
// traced after the rest. No library limit applies.
#pragma once

#include <vector>

#include "model/model.h"
#include "geometry/curves.h"
#include "geometry/outline_offset.h"

// Traces glyph_bitmap (whose traced marks it leaves set) into contours;
// left_out, when given, gets the number of boundaries too short to be
// outlines (fewer than 11 steps).
glyph_contours trace_glyph_outlines(bool fit, int* left_out = nullptr);

// The contours placed for a font.
std::vector<placed_contour> place_glyph(const glyph_contours& outlines, outline_place place);
