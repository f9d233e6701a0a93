// Every outline of glyph_bitmap, as the tool's trace [--fit] yields them:
// one continuing scan, each outline fitted right after it is traced when
// asked. No library limit applies.
#pragma once

#include <vector>

#include "model/model.h"
#include "geometry/curves.h"
#include "geometry/outline_offset.h"

// Traces glyph_bitmap (whose traced marks it leaves set) into contours.
glyph_contours trace_glyph_outlines(bool fit);

// The contours placed for a font.
std::vector<placed_contour> place_glyph(const glyph_contours& outlines, outline_place place);
