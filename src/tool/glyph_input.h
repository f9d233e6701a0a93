// The glyph inputs of glyphed-tool commands: a dot-matrix file or a framed
// picture (any kind the picture reader takes), from a file or from standard
// input ("-"), into a 256x256 grid of cells (x * 256 + y, 0 or 1).
#pragma once

#include <cstdint>
#include <string>

#include "image/picture.h"

// On failure the grid is untouched and reason says why.
bool read_matrix_input(const std::string& name, uint8_t* cells, std::string& reason);
bool read_scan_input(const std::string& name, const PictureFrameOptions& options, uint8_t* cells,
                     std::string& reason);
