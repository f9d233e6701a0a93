// Opening a scan or a dot-matrix file and rebuilding the library.
#pragma once

#include "core/command_codes.h"

void open_image_command();   // CMD_OPEN_IMAGE
void open_matrix_command();  // CMD_OPEN_MATRIX
// Traces every outline of glyph_bitmap into the library slots 1.. (fitting
// each first when fit is set), drawing each into the thumbnail box.
void rebuild_library(bool fit);
// After rebuild_library: counts, thumbnails, and the first library contour
// entered for editing (an empty work contour when nothing was stored).
void finish_rebuild();
