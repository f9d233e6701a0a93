// Bodies of the commands that walk, store, delete and add whole contours.
// They run inside run_command's frame (pointer hidden).
#pragma once

void next_contour_command();
void previous_contour_command();
void store_contour_command();
void delete_contour_command();
void add_contour_command();
// The glyph's own contours: a new one-point contour behind the active one,
// and the active one deleted (asks first).
void add_glyph_contour_command();
void delete_glyph_contour_command();
