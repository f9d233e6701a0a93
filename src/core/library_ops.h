// Moving contours between the library, the traced set and the work contour.
#pragma once

#include <cstdint>

// store_contour's refusal when lib_index names no slot (there is no slot 0).
constexpr int16_t STORE_NO_SLOT = -4;

int16_t load_contour(int16_t n);
int16_t store_contour();
int16_t remove_library_slot();
void draw_library_thumbnails(int16_t show);
void draw_thumbnail();
void enter_contour();
