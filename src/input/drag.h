// Dragging the active point and deleting the points inside a band.
#pragma once

#include <cstdint>

void drag_point();
void band_delete();
void xor_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void delete_in_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
