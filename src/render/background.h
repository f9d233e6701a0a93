// The glyph's ink drawn under the contours in the work area.
#pragma once

#include <cstdint>

void draw_background(int16_t mask, int16_t columns, int16_t rows);
