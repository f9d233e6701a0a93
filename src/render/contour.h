// Segment curves and contour drawing.
#pragma once

#include <cstdint>

#include "render/draw_modes.h"

struct Point16 {
    int16_t x, y;
};

void draw_contour(int16_t mode, int16_t from, int16_t to);
void draw_quadratic_segment(Point16 g, Point16 s, Point16 e, int kind, int16_t mode);
void draw_cubic_segment(Point16 a, Point16 p0, Point16 p1, Point16 b, int16_t mode);

// Division rounded to the nearest integer, halves away from zero; m > 0.
int32_t round_div(int32_t a, int32_t m);

// The fitting window of draw_contour(MODE_MEASURE, p - 6, p + 9) measured
// with the point at byte offset p moved about, while the measuring shortcuts
// are on (a FastMeasureScope is open). The segments of the window that do
// not read the point's position are costed once; each place then costs only
// the segments that do. The work contour must not change otherwise while
// one is in use.
class MovedPointWindow {
  public:
    explicit MovedPointWindow(int16_t p);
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
    int p_;
    int copies_[3];  // byte offsets of the point and its cyclic copies
    int copy_count_ = 0;
    int moving_[SEGMENTS];  // offsets of the segments that read the point, middle first
    int moving_count_ = 0;
    int32_t fixed_ = 0;   // the cost of the others
    bool plain_ = false;  // a contour too short for the window: measured whole
};
