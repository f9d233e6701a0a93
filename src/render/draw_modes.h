// The modes of the contour and line drawing: a colour (1..15) draws on the
// screen, MODE_ERASE draws in the colour under the line, MODE_MEASURE sums
// the boundary distance of every pixel into the fitting cost and
// MODE_THUMBNAIL draws at half size into the thumbnail box.
#pragma once

#include <cstdint>

constexpr int16_t MODE_ERASE = 0;
constexpr int16_t MODE_MEASURE = -1;
constexpr int16_t MODE_THUMBNAIL = -100;

constexpr int16_t COLOUR_CURSOR = 10;
constexpr int16_t COLOUR_TRACED = 2;
constexpr int16_t COLOUR_LIBRARY = 4;
// The glyph's contours other than the active one.
constexpr int16_t COLOUR_QUIET = 6;
