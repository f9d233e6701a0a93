// Boundaries of the ink on a square grid of any size, along the cells'
// edges: every piece's outline and every hole's, closed, through the
// corners of the cells. Ink touching only at a corner is one piece (as the
// dot-matrix tracing joins diagonal neighbours). The ink is on the left of
// travel on the screen (y downward): outlines of pieces run
// counter-clockwise there, holes clockwise.
#pragma once

#include <cstdint>
#include <vector>

struct CellCorner {
    int32_t x, y;
    bool operator==(const CellCorner&) const = default;
};

// A closed boundary: every corner it passes, one cell edge apart, the last
// joined back to the first.
struct CellBoundary {
    std::vector<CellCorner> corners;
    // Twice the enclosed area, in cells: negative for a piece's outline,
    // positive for a hole's, with y downward.
    long long twice_area = 0;
};

struct CellTrace {
    std::vector<CellBoundary> boundaries;
    int small_pieces = 0;  // pieces of ink left out as smaller than min_cells
    int small_holes = 0;   // holes left out likewise
};

// ink[y * grid + x] != 0 is ink. Boundaries enclosing fewer than min_cells
// cells are left out and counted.
CellTrace trace_cells(const std::vector<uint8_t>& ink, int grid, long long min_cells);
