// The whole glyph being edited: every outline an open traced, in scan order,
// or the contours a glyph file gave. Shift with "+" / "-" walks it: the
// active contour of the glyph (traced_index, 1..traced_count, while
// contour_source is SRC_TRACED) is edited in the work contour and kept back
// in the glyph when the walk goes on. The library is apart from it.
#pragma once

#include <cstdint>
#include <vector>

#include "model/model.h"

// The glyph's contours replaced; traced_count follows, and the walk starts
// again at the first contour.
void set_glyph_contours(std::vector<GlyphContour> outlines);
// The active contour is one of the glyph's.
bool editing_glyph_contour();
// While a contour of the glyph is active, the work contour goes back into it.
void keep_work_contour_in_glyph();
// Contour n (1..traced_count) into the work contour, remembered as loaded,
// active at its first point;
// false (nothing changed) when there is no such contour or it does not fit
// the work contour.
bool load_glyph_contour(int16_t n);
// A one-point contour at (x, y) behind the active one (at the end when none
// is active), made the active contour; false when the glyph is full.
bool add_glyph_contour(uint8_t x, uint8_t y);
// Removes the active contour; the one before it (the last, for the first)
// becomes active and is loaded, or the work contour is emptied when none is
// left. False when no contour of the glyph is active.
bool delete_glyph_contour();
