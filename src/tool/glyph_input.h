// The glyph inputs of glyphed-tool commands: a dot-matrix file or a framed
// picture (any kind the picture reader takes), from a file or from standard
// input ("-"), into a 256x256 grid of cells (x * 256 + y, 0 or 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/picture.h"

// The most a dot-matrix reader reads: 4 header bytes and 256 records of 32.
constexpr size_t MATRIX_INPUT_LIMIT = 4 + 256 * 32;
// The most a picture the picture reader takes can fill: 200 million pixels
// of up to 8 bytes (16-bit RGBA) and a megabyte of headers; a 1-bit BMP
// scan's pixel rows (32,767 of 4,092 bytes) fit in it.
constexpr size_t SCAN_INPUT_LIMIT = size_t(PICTURE_MAX_PIXELS) * 8 + (size_t(1) << 20);

// On failure the grid is untouched and reason says why.
bool read_matrix_input(const std::string& name, uint8_t* cells, std::string& reason);
bool read_scan_input(const std::string& name, const PictureFrameOptions& options, uint8_t* cells,
                     std::string& reason);
