// Drawing stretches of the work contour and single segments in a draw mode
// (render/draw_modes.h). MODE_MEASURE adds every pixel's boundary distance
// to render_state.fit_cost: the plain way of measuring a fitting window.
#pragma once

#include <cstdint>

#include "render/curve_walk.h"
#include "render/draw_modes.h"

// The segments starting at byte offsets from, from + 3, ... below to, taken
// cyclically (the whole contour once when the stretch is longer). A colour
// also draws each point's mark, MODE_ERASE erases it; COLOUR_TRACED draws a
// contour from the library in COLOUR_LIBRARY.
void draw_contour(int16_t mode, int16_t from, int16_t to);
// Every segment of the contour of len bytes at c, which has the lead-in's
// room in front of it and behind it, without point marks; as draw_contour,
// nothing beyond work_contour_limit bytes.
void draw_contour_segments(uint8_t* c, int16_t len, int16_t mode);
void draw_quadratic_segment(Point16 g, Point16 s, Point16 e, int kind, int16_t mode);
void draw_cubic_segment(Point16 a, Point16 p0, Point16 p1, Point16 b, int16_t mode);
