// Loading contours from the library or the traced set into the work
// contour, the thumbnail box and entering a loaded contour for editing.
#pragma once

#include <cstdint>

int16_t load_contour(int16_t n);
void draw_library_thumbnails(int16_t show);
void draw_thumbnail();
void enter_contour();
