// Curve fitting of the work contour: kind changes, removals and nudges of
// single points, each judged by the cost of the window around the point
// against the traced boundary cells, and the fit of the whole contour.
#pragma once

#include <cstdint>

#include "model/model.h"
#include "render/contour_view.h"

struct FitTrial {
    bool accepted;
    int32_t cost;
};

struct NudgeStep {
    int8_t dx, dy;
};
// One grid step in each of the eight directions, then standing still.
extern const NudgeStep NUDGE_STEPS[9];

// A fit changes the contour in place (its points, kinds and length),
// measured against glyph_bitmap's traced boundary cells: through this
// thread's distance map (render/distance_map.h) while fitting holds a
// FastMeasureScope, else by the ring search.
void fit_contour(ContourView& contour);
// The work contour of store fitted so.
void fit_contour(ContourStore& store);
// The cost of the window from..to of the contour: what
// draw_contour_view(contour, MODE_MEASURE, from, to) adds up.
int32_t measure_window(ContourView contour, int16_t from, int16_t to);
FitTrial try_kind_change(ContourView& contour, int16_t p, int32_t cost);
FitTrial try_nudge(ContourView& contour, int16_t p, int32_t cost);
// Removes the point at p; it stays removed when the shorter window p - 6 to
// p + 6 costs less than cost + 8, else it is put back.
FitTrial try_removal(ContourView& contour, int16_t p, int32_t cost);
// Marks the point at p (taken modulo the length) and its two neighbours for
// another visit.
void mark_around(ContourView& contour, int16_t p);
