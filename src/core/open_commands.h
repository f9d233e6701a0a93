// Opening a scan or a dot-matrix file and rebuilding the library.
#pragma once

void open_image_command();   // CMD_OPEN_IMAGE
void open_matrix_command();  // CMD_OPEN_MATRIX
// Trace every outline of glyph_bitmap into the library (fitting each when
// fit is set), then enter the first. Shared by the editor and the tool.
void rebuild_library(bool fit);
void finish_rebuild();
