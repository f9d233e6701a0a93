// Resampling the framed quadrilateral of a scan onto the 256 x 256 grid: the
// slants of the left and top edges are removed by shifting every ink pixel,
// the straightened region is scaled onto the grid and a cell gets ink when
// more than half of the pixels that map into it are ink.
#pragma once

#include <cstdint>

#include "image/scan_file.h"

constexpr int RESAMPLE_TABLE_SIZE = 1000;

struct ResampleTables {
    int16_t x_shift[RESAMPLE_TABLE_SIZE];  // left edge offset i rows down, 1/256 pixel
    int16_t y_shift[RESAMPLE_TABLE_SIZE];  // top edge offset i columns right, 1/256 pixel
    int16_t cell_of_column[RESAMPLE_TABLE_SIZE];
    int16_t cell_of_row[RESAMPLE_TABLE_SIZE];
    uint8_t column_hits[256];
    uint8_t row_hits[256];
    int16_t width;  // straightened size
    int16_t height;
};
// The tables of the last frame checked or resampled.
extern ResampleTables resample_tables;

struct Frame {
    int16_t x[4];  // top-left, bottom-left, bottom-right, top-right
    int16_t y[4];
};

enum class FrameCheck {
    Ok,
    BoxSize,         // X2 - X0 or Y2 - Y0 not in 1..999
    FlatEdge,        // Y1 - Y0 or X3 - X0 is 0: no slope
    StraightSize,    // straightened width or height not in 8..1000
    OutsidePicture,  // the box reaches past the picture's edges
};
const char* describe_frame_check(FrameCheck check);

// The rounded pixel shift of a 1/256 entry, summed and shifted in 16 bits.
inline int16_t round_shift(int16_t t) { return int16_t(int16_t(uint16_t(t) + 128u) >> 8); }

// Builds the shift tables, the cell maps and the hit counts of the frame
// into resample_tables, as far as the frame allows, and reports whether the
// frame can be resampled from the picture of scan.
FrameCheck check_frame(const ScanFile& scan, const Frame& frame);
// Checks the frame and, when it is sound, reads the box's rows from the scan
// and overwrites all of bitmap (cell (x, y) at x * 256 + y) with 0 or 1.
// A refused frame leaves bitmap untouched.
FrameCheck resample_scan(const ScanFile& scan, const Frame& frame, uint8_t* bitmap);
