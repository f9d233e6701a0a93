// Drawing stretches of the work contour and single segments in a draw mode
// (render/draw_modes.h). MODE_MEASURE adds every pixel's boundary distance
// to render_state.fit_cost: the plain way of measuring a fitting window.
#pragma once

#include <cstdint>

#include "render/contour_view.h"
#include "render/curve_walk.h"
#include "render/draw_modes.h"

// The segments starting at byte offsets from, from + 3, ... below to, taken
// cyclically (the whole contour once when the stretch is longer). A colour
// also draws each point's mark, MODE_ERASE erases it; COLOUR_TRACED draws a
// contour from the library in COLOUR_LIBRARY.
void draw_contour(int16_t mode, int16_t from, int16_t to);
// The same for any contour, in the mode as given (measuring a fit's contour).
void draw_contour_view(ContourView contour, int16_t mode, int16_t from, int16_t to);
// Every segment of a contour whose buffer has the lead-in's room in front of
// it and behind it, without point marks.
void draw_contour_segments(ContourView contour, int16_t mode);
void draw_quadratic_segment(Point16 g, Point16 s, Point16 e, int kind, int16_t mode);
void draw_cubic_segment(Point16 a, Point16 p0, Point16 p1, Point16 b, int16_t mode);
