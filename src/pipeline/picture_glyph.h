// A picture's glyph for a font: the frame mapped onto a grid finer than the
// dot-matrix one (up to 1024 cells a side, the frame's own resolution when
// smaller, never under 256), thresholded, traced along the cells' edges and
// smoothed; outlines in the 256-unit em (y downward), keeping their
// fractional positions. At a grid of 256 the same cells go to the
// dot-matrix tracing instead (picture_cells_to_bitmap).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fit/smooth_fit.h"
#include "geometry/outline_offset.h"
#include "image/crew.h"
#include "image/frame_cells.h"
#include "image/picture.h"

constexpr int FINE_GRID_MIN = 256;
constexpr int FINE_GRID_DEFAULT_MAX = 1024;
constexpr int FINE_GRID_MAX = 2048;

struct PictureGlyphOptions {
    bool has_corners = false;  // otherwise the whole picture
    FrameQuad corners{};       // in the original picture's pixels
    CellThreshold threshold;   // one_bit is the picture's own
    int grid = 0;              // 0: from the frame's resolution
    bool smooth = true;        // false: the cell edges as they are
    SmoothSettings smoothing;
    // Threads the framing, the threshold and the smooth fits of the
    // outlines may share, the calling one counted (a process that is one of
    // several workers keeps to 1); the glyph is the same with any number.
    int threads = 1;
};

// Boundary corners worth sharing the smooth fits for (a millisecond or
// more of fitting each of two threads).
constexpr size_t SMOOTH_CORNERS_A_THREAD = 500;

// The threads this process may run on (its processor affinity).
int usable_threads();

struct PictureGlyph {
    int grid = 0;
    std::vector<placed_contour> outlines;
    int small_pieces = 0;  // specks of ink left out
};

// The grid a frame gets: the given one, else its own resolution within
// FINE_GRID_MIN..FINE_GRID_DEFAULT_MAX.
int fine_grid_for(const FrameQuad& frame, int given);

// Reads the picture and frames it into grid x grid cells of ink (y * grid + x);
// false with a one-line reason (a corner outside the picture, a degenerate
// frame, an unreadable picture). grid 0 is chosen by fine_grid_for and set.
// values and level, when given, get what threshold_cells compared.
// crew, when given, shares the framing and the threshold among its threads.
bool read_picture_cells(FILE* file, const PictureGlyphOptions& options, int& grid,
                        std::vector<uint8_t>& ink, std::string& error,
                        std::vector<float>* values = nullptr, float* level = nullptr,
                        Crew* crew = nullptr);

// The whole glyph of the picture.
bool trace_picture_glyph(FILE* file, const PictureGlyphOptions& options, PictureGlyph& out,
                         std::string& error);

// The cells of a 256 grid into a dot-matrix bitmap (cell (x, y) at x * 256 + y).
void picture_cells_to_bitmap(const std::vector<uint8_t>& ink, uint8_t* bitmap);
