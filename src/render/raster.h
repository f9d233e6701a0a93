// Grid/screen mappings, line drawing in a draw mode through the three pixel
// sinks (screen, thumbnail box, fitting cost), the boundary distance and the
// two marks. The rasteriser itself is render/line_walk.h.
#pragma once

#include <cstdint>

void screen_to_grid(int16_t sx, int16_t sy, int16_t& gx, int16_t& gy);
void grid_to_screen(int16_t& sx, int16_t& sy, int16_t gx, int16_t gy);
void draw_line_segment(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t mode);
void plot_point(int16_t x, int16_t y, int16_t mode);
void plot_screen_pixel(int16_t x, int16_t y, int16_t colour);
void plot_thumbnail_pixel(int16_t x, int16_t y);
int16_t edge_distance(int16_t x, int16_t y);
// The ring search edge_distance is defined by; during fitting edge_distance
// reads the distance map instead (render/measure_cache.h).
int16_t edge_distance_ring(int16_t x, int16_t y);
void draw_cursor_mark(int16_t gx, int16_t gy, int16_t colour);
void draw_point_mark(int16_t gx, int16_t gy, int16_t colour);

// Observer of every pixel plot_point receives (before it reaches its sink),
// for tests that check exact pixel sequences. Null in normal runs.
using PlotObserver = void (*)(int16_t x, int16_t y, int16_t mode);
extern PlotObserver plot_observer;
