// The glyph pipeline's view of a picture: the frame's quadrilateral mapped
// onto a square grid of any size by the homography of its four corners,
// each cell the mean grey of its whole footprint in the picture, then
// thresholded into ink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/crew.h"
#include "image/perspective.h"
#include "image/picture.h"

// Corners in picture pixels: top-left, bottom-left, bottom-right, top-right.
struct FrameQuad {
    double x[4], y[4];
};

// The whole picture.
FrameQuad whole_picture(int width, int height);

enum class QuadCheck {
    Ok,
    Outside,     // a corner lies outside the picture
    Degenerate,  // three corners on a line (or a point twice)
    NotConvex,   // the corners cross or turn both ways
};
const char* describe_quad_check(QuadCheck check);

// The homography taking the grid square (u, v in 0..1) onto the frame.
QuadCheck quad_homography(const FrameQuad& quad, int width, int height, Homography& out);

// The frame's own resolution: its longest edge in pixels, rounded up.
int frame_resolution(const FrameQuad& quad);

// grid x grid cells (row y at y * grid) of the frame, each the mean grey of
// its footprint: sampled on a square of points fine enough that every pixel
// under a cell is read (a frame larger than the grid is reduced without
// aliasing), each point interpolated between the four pixels around it (a
// smaller frame is enlarged smoothly rather than in blocks).
// Fastest takes the quickest way for the map (a frame that only scales and
// shifts each axis, such as the whole picture, reads each pixel row's
// interpolation once for every row of points); General maps every point;
// Plain is the point-by-point form. All three give the same cells, bit for
// bit.
// With a crew the rows of cells are shared among its threads (the plain
// form keeps to the calling one), with the same cells.
enum class FrameSampling { Fastest, General, Plain };
void sample_frame(const GreyPicture& picture, const Homography& h, int grid,
                  std::vector<float>& cells, FrameSampling how = FrameSampling::Fastest,
                  Crew* crew = nullptr);

// Thresholds of the cells: AUTO_THRESHOLD divides out the paper's
// brightness, estimated at a large scale (a closing wider than any stroke),
// and then takes Otsu's level; OTSU_THRESHOLD Otsu's level of the cells as
// they are; 0..255 makes grey values up to it ink. invert makes light the
// ink. A 1-bit picture's cells are ink where more than half their footprint
// is set, whatever the threshold.
constexpr int AUTO_THRESHOLD = -2;
struct CellThreshold {
    int threshold = AUTO_THRESHOLD;
    bool invert = false;
    bool one_bit = false;
    Crew* crew = nullptr;  // the rows shared among its threads, with the same result
};
// ink[y * grid + x] = 1 for ink, else 0. values, when given, gets the
// cells as they were compared (inverted, the paper divided out) and level
// the level: a cell is ink exactly when its value is below the level, so
// where the values cross the level between two cells tells where the ink's
// edge lies between them.
void threshold_cells(std::vector<float> cells, int grid, const CellThreshold& how,
                     std::vector<uint8_t>& ink, std::vector<float>* values = nullptr,
                     float* level = nullptr);
// What AUTO_THRESHOLD does before Otsu's level: each cell divided by the
// paper's brightness under it (capped at 255). plain takes the cell-by-cell
// form; both give the same values, bit for bit.
void divide_out_paper(std::vector<float>& values, int grid, bool plain = false,
                      Crew* crew = nullptr);
