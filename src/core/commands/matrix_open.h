// Opening a dot-matrix file into glyph_bitmap.
#pragma once

#include <cstdint>

int16_t open_matrix_file();
