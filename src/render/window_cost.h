// Fitting's measuring with the shortcuts on (a FastMeasureScope is open):
// the cost of a window of the work contour for a limit, given by value.
#pragma once

#include <cstdint>

#include "render/contour_view.h"
#include "render/measure_cache.h"
#include "render/raster.h"

// True while fitting measures with the shortcuts: a FastMeasureScope is open
// and no test watches the pixels (which only the plain drawing shows).
inline bool measuring_with_shortcuts() { return fast_measure_active && !plot_observer; }

// The cost draw_contour_view(contour, MODE_MEASURE, from, to) adds up,
// measured on this thread's distance map with the segment costs reused:
// exact when below limit, else some value at or above limit.
int32_t window_cost_below(ContourView contour, int16_t from, int16_t to, int32_t limit);

// The fitting window of draw_contour_view(contour, MODE_MEASURE, p - 6,
// p + 9) measured with the point at byte offset p moved about, while the
// measuring shortcuts are on (a FastMeasureScope is open). The segments of
// the window that do not read the point's position are costed once; each
// place then costs only the segments that do. The contour must not change
// otherwise while one is in use.
class MovedPointWindow {
  public:
    MovedPointWindow(ContourView contour, int16_t p);
    // Moves the point to (x, y), the copies behind and in front of the
    // contour included.
    void place(uint8_t x, uint8_t y);
    // The window's cost with the point at (x, y) (left there): exact when
    // below limit, else some value at or above it, as measure_window gives
    // under that limit.
    int32_t cost_below(uint8_t x, uint8_t y, int32_t limit);

  private:
    static constexpr int SEGMENTS = 5;
    uint8_t* c_;
    ContourView contour_;
    int p_;
    int copies_[3];  // byte offsets of the point and its cyclic copies
    int copy_count_ = 0;
    int moving_[SEGMENTS];  // offsets of the segments that read the point, middle first
    int moving_count_ = 0;
    int32_t fixed_ = 0;   // the cost of the others
    bool plain_ = false;  // a contour too short for the window: measured whole
};
