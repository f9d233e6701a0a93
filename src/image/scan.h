// Monochrome BMP scans: browsing, corner picking and resampling to the grid.
#pragma once

#include <cstdint>

int16_t open_image_file();
void show_image_window(int16_t column_byte, int16_t top);
void draw_crosshair();
void resample_region();
