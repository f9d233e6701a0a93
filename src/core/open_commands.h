// Opening a scan or a dot-matrix file and rebuilding the library from it,
// with the thumbnails drawn and the first contour entered.
#pragma once

void open_image_command();   // CMD_OPEN_IMAGE
void open_matrix_command();  // CMD_OPEN_MATRIX
// A character of an installed font (CMD_OPEN_FONT_GLYPH).
void open_font_glyph_command();
// The glyph of a code point of a UFO folder (CMD_OPEN_UFO_GLYPH).
void open_ufo_glyph_command();
// A character composed from the parts of an installed font (CMD_OPEN_COMPOSED).
void open_composed_command();
