// Resampling a quadrilateral of a scan onto the 256 x 256 grid through a
// true projective mapping (the homography that takes the grid's square onto
// the four corners), for photographs taken at an angle: each cell is
// sampled at 8 x 8 points and gets ink when more than half of them are ink.
#pragma once

#include <cstdint>

#include "image/resample.h"
#include "image/scan_file.h"

// The mapping of grid square coordinates (u, v in 0..1, u to the right, v
// down) onto picture coordinates.
struct Homography {
    double a, b, c, d, e, f, g, h;
    void map(double u, double v, double& x, double& y) const {
        const double w = g * u + h * v + 1.0;
        x = (a * u + b * v + c) / w;
        y = (d * u + e * v + f) / w;
    }
};

// The homography that takes the unit square onto the corners x[i], y[i]
// (top-left, bottom-left, bottom-right, top-right); false when they are
// degenerate (no such map) or the map folds the square (its denominator not
// positive at a corner).
bool square_to_corners(const double x[4], const double y[4], Homography& out);

// The homography of the frame (top-left, bottom-left, bottom-right,
// top-right); false when the corners do not make a convex quadrilateral.
bool frame_homography(const Frame& frame, Homography& out);

// Reads the scan and overwrites bitmap (cell (x, y) at x * 256 + y) with 0
// or 1; false with a one-line reason (bitmap untouched) for a frame that
// has no homography.
bool perspective_resample(const ScanFile& scan, const Frame& frame, uint8_t* bitmap,
                          const char*& reason);
