// Curves for a traced cell boundary: corners found along the boundary,
// cubic curves (or lines) fitted between them, each checked against the
// boundary: every point of the fitted outline lies within half a cell of
// the 256 grid (half a unit of the em; two cells of a 1024 grid) of it, the
// curves being split where they would not. The boundary's points are the
// points of its cell edges (their middles, or where the values cross the
// level); its line is the polyline through them. The outline of a boundary
// unsmoothed is its polygon of cell edges.
#pragma once

#include <vector>

#include "geometry/outline_offset.h"
#include "trace/cell_trace.h"

struct SmoothSettings {
    // The most a point of the fitted outline may lie from the boundary's
    // line, in cells of the 256 grid.
    double tolerance = 0.5;
    // The most a boundary point may lie from the fitted outline before the
    // curve is refitted or split, likewise (smaller wiggles are smoothed),
    // and the most they may lie from it on average; both widen with the
    // points' own noise (a staircase's middles, a one-bit picture's edges).
    double fit_tolerance = 0.25;
    double mean_tolerance = 0.06;
    // Corners: the boundary turns by at least this (degrees) over `reach`
    // cells either side; 0 takes a reach from the grid.
    double corner_degrees = 80;
    int reach = 0;
};

// The values the cells were thresholded by (row y at y * grid; ink below
// level). With them the boundary's edges are placed where the values cross
// the level between the ink cell and the paper cell either side, not at
// their middles: the fit follows the picture's own edge, a fraction of a
// cell off the staircase.
struct CellLevels {
    const std::vector<float>* values = nullptr;
    float level = 0;
};

// The fitted outline in cell units (y downward), scaled by `scale`.
placed_contour smooth_boundary(const CellBoundary& boundary, int grid, double scale,
                               const SmoothSettings& settings = {}, const CellLevels& levels = {});

// The boundary's polygon: its straight runs of cell edges as lines.
placed_contour boundary_polygon(const CellBoundary& boundary, double scale);
