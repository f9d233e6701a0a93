// Tracing and fitting every outline of glyph_bitmap, the fits spread over
// worker threads.
//
// A fit reads only its own work contour and the distance map as the scan
// left it after that outline's step. So the scan runs first, keeping each
// outline's contour and the boundary cells its step marked; then each worker
// takes outlines in scan order, lowers its own copy of the map by the cells
// of the steps up to the one it takes, and fits there. The fitted contours
// are those of fitting each outline right after its step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/model.h"

struct FittedOutline {
    int16_t len;                          // bytes of the work contour
    uint8_t buffer[CONTOUR_BUFFER_SIZE];  // the contour's buffer, lead-in included
    const uint8_t* points() const { return buffer + CONTOUR_LEAD_IN; }
};

// Traces glyph_bitmap with one continuing scan (its diagnostics as the scan
// gives them) and, with fit, fits each outline. threads counts the calling
// one: 1 fits each outline right after its step, the plain order the
// threaded one is checked against; FIT_THREADS_AUTO takes as many as the
// traced outlines are worth (fit_threads_for) on the machine's cores.
// Leaves the work contour as the scan left it.
constexpr int FIT_THREADS_AUTO = 0;
std::vector<FittedOutline> trace_and_fit_outlines(bool fit, int threads);

// The same over WholeOutlineScan: every outline traced to its close and
// fitted whole (one of more than 10,000 points is left as traced, beyond the
// reach of the fit's 16-bit offsets). An outline that neither store of the
// tracing cuts (at most 4,091 chain codes and 329 points) is traced and
// fitted exactly as by trace_and_fit_outlines.
// left_out, when given, gets the number of boundaries too short to be
// outlines.
std::vector<std::vector<control_point>> trace_and_fit_whole_outlines(bool fit, int threads,
                                                                     int* left_out = nullptr);

// fit_contour's fit of an outline of any length, in a buffer of its own;
// the work contour stays as it was. Beyond LONG_FIT_POINTS points the fit's
// 16-bit offsets would not reach: such an outline is left as traced.
constexpr size_t LONG_FIT_POINTS = 10000;
void fit_outline_points(std::vector<control_point>& points);

// The threads worth taking for outlines that add up to contour_bytes bytes
// of work contour, at most limit: a fit costs about 0.5 us per byte on the
// CJK glyphs measured, and a running worker pays for its hand-over from
// about 100 us of fitting.
int fit_threads_for(long contour_bytes, int limit);

// The most threads FIT_THREADS_AUTO takes in this process from now on (0:
// as many as the cores allow). A process that is one of several workers,
// each on a core of its own, fits on its own thread alone: limit 1.
void limit_fit_threads(int threads);

// Puts an outline back into the work contour.
void load_fitted_outline(const FittedOutline& outline);
