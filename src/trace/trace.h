// Boundary tracing: outline n of glyph_bitmap into the work contour.
#pragma once

#include <cstdint>

constexpr int CHAIN_BUFFER_SIZE = 4096;
constexpr int CHAIN_CAPACITY = 4091;
constexpr int MIN_OUTLINE_CODES = 11;

int16_t trace_outline(int16_t n);
