// Curve fitting of the work contour: kind changes, removals and nudges of
// single points, each judged by the cost of the window around the point
// against the traced boundary cells, and the fit of the whole contour.
#pragma once

#include <cstdint>

struct FitTrial {
    bool accepted;
    int32_t cost;
};

struct NudgeStep {
    int8_t dx, dy;
};
// One grid step in each of the eight directions, then standing still.
extern const NudgeStep NUDGE_STEPS[9];

void fit_contour();
// The cost of the window from..to of the work contour: what
// draw_contour(MODE_MEASURE, from, to) adds up.
int32_t measure_window(int16_t from, int16_t to);
FitTrial try_kind_change(int16_t p, int32_t cost);
FitTrial try_nudge(int16_t p, int32_t cost);
// Removes the point at p; it stays removed when the shorter window p - 6 to
// p + 6 costs less than cost + 8, else it is put back.
FitTrial try_removal(int16_t p, int32_t cost);
// Marks the point at p (taken modulo the length) and its two neighbours for
// another visit.
void mark_around(int16_t p);
