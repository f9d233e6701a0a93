// Monochrome BMP scans: browsing, corner picking and resampling to the grid.
#pragma once

#include <cstdint>

#include "core/commands/browse.h"
#include "image/resample.h"
#include "image/scan_file.h"

// The scan being browsed (file open only inside open_image_file) and the
// image pixel at the top-left corner of the browse window.
extern ScanFile current_scan;
extern int16_t view_x, view_y;

int16_t open_image_file();
void show_image_window(int16_t column_byte, int16_t top);
void draw_crosshair();
// Resamples the frame of scan_corners from current_scan into glyph_bitmap;
// a frame that cannot be resampled changes nothing.
void resample_region();

inline Frame frame_of(const ScanCorners& c) {
    Frame f;
    for (int i = 0; i < 4; ++i) {
        f.x[i] = c.corner_x[i];
        f.y[i] = c.corner_y[i];
    }
    return f;
}
