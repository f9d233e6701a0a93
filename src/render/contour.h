// Segment curves and contour drawing.
#pragma once

#include <cstdint>

struct Point16 {
    int16_t x, y;
};

void draw_contour(int16_t mode, int16_t from, int16_t to);
void draw_quadratic_segment(Point16 g, Point16 s, Point16 e, int kind, int16_t mode);
void draw_cubic_segment(Point16 a, Point16 p0, Point16 p1, Point16 b, int16_t mode);

// Division rounded to the nearest integer, halves away from zero; m > 0.
int32_t round_div(int32_t a, int32_t m);
