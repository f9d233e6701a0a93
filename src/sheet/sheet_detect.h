// Finding a sheet in a photo or scan of it: the four finders, the row
// markers, the page's homography (millimetres on the page to pixels of the
// picture), the code strip's id and page, and each cell's inside sampled
// onto the 256-cell grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/sheet_layout.h"

// A grey picture, rows top down (0 black, 255 white).
struct sheet_picture {
    int width = 0, height = 0;
    const uint8_t* grey = nullptr;
    uint8_t at(int x, int y) const { return grey[size_t(y) * size_t(width) + size_t(x)]; }
};

// Page millimetres to picture pixels (pixel (i, j) covers i..i+1, j..j+1).
struct page_homography {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    void map(double x, double y, double& px, double& py) const {
        const double w = m[6] * x + m[7] * y + m[8];
        px = (m[0] * x + m[1] * y + m[2]) / w;
        py = (m[3] * x + m[4] * y + m[5]) / w;
    }
};

// The least-squares homography taking the points from onto to (at least
// four, not three on a line); false when they do not give one.
bool fit_homography(const std::vector<double>& from_x, const std::vector<double>& from_y,
                    const std::vector<double>& to_x, const std::vector<double>& to_y,
                    page_homography& out);

struct found_page {
    page_homography to_picture;
    std::string id;  // the code strip's
    int page = 0;    // from 0
    int row_markers = 0;
};

// Finds the sheet of the geometry in the picture. False with what is
// missing: a picture too small or too dark, finders not found, a code strip
// that does not read.
bool find_sheet_page(const sheet_picture& picture, const sheet_geometry& geometry, found_page& out,
                     std::string& reason);

// The inside of cell (row, column) sampled onto the grid: each grid cell the
// mean grey of its footprint, divided by the paper's brightness around it
// (1 paper, 0 black), cell (x, y) at x * 256 + y.
void sample_cell(const sheet_picture& picture, const found_page& page,
                 const sheet_geometry& geometry, int row, int column, std::vector<float>& cells);

// Ink of sampled cells: 1 where darker than halfway between the cell's ink
// and its paper. An empty cell (no ink darker than half the paper over
// more than a few cells) gives none.
struct cell_ink {
    std::vector<uint8_t> cells;  // x * 256 + y
    long count = 0;
    bool at_border = false;  // ink along the inside's edge: it crosses the cell's border
};
void threshold_cell(const std::vector<float>& sampled, cell_ink& out);
