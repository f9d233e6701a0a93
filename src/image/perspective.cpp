/*
 * Finds the projective map that takes the unit square onto four corners, and uses it to straighten
 * a framed part of a scan into 256 x 256 cells of ink. The frame's corners are checked for
 * convexity before the coefficients are solved, and resampling starts only once both steps
 * succeed. The map runs from cell to picture, so every cell gets a value however the frame is
 * skewed.
 */
#include "image/perspective.h"

#include <cmath>
#include <vector>

namespace {
constexpr int SAMPLES = 8;  // per cell side
}

bool frame_homography(const Frame& f, Homography& out) {
    // Convex, corners in one turning direction: every cross product of
    // consecutive edges has the same sign and none is zero.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4, k = (i + 2) % 4;
        // Corners (0,0), (0,10), (10,10), (10,0) give -100 at each turn and pass; three in line
        // give 0 and fail.
        const long cross =
            long(f.x[j] - f.x[i]) * (f.y[k] - f.y[j]) - long(f.y[j] - f.y[i]) * (f.x[k] - f.x[j]);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
    }
    const double x[4] = {double(f.x[0]), double(f.x[1]), double(f.x[2]), double(f.x[3])};
    const double y[4] = {double(f.y[0]), double(f.y[1]), double(f.y[2]), double(f.y[3])};
    return square_to_corners(x, y, out);
}

bool square_to_corners(const double x[4], const double y[4], Homography& out) {
    // (0,0) top-left, (1,0) top-right, (1,1) bottom-right, (0,1) bottom-left.
    const double x0 = x[0], y0 = y[0], x1 = x[3], y1 = y[3];
    // The corners arrive in the opposite turning direction to these formulas, so indices 1 and 3
    // change places.
    const double x2 = x[2], y2 = y[2], x3 = x[1], y3 = y[1];
    const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
    const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
    Homography m{};
    // Both sums vanish for a parallelogram, whose map is affine and needs no division.
    if (dx3 == 0 && dy3 == 0) {
        m = {x1 - x0, x3 - x0, x0, y1 - y0, y3 - y0, y0, 0, 0};
    } else {
        const double det = dx1 * dy2 - dx2 * dy1;
        // Zero when the bottom-right corner lies in line with its two neighbours.
        if (det == 0) return false;
        m.g = (dx3 * dy2 - dx2 * dy3) / det;
        m.h = (dx1 * dy3 - dx3 * dy1) / det;
        m.a = x1 - x0 + m.g * x1;
        m.b = x3 - x0 + m.h * x3;
        m.c = x0;
        m.d = y1 - y0 + m.g * y1;
        m.e = y3 - y0 + m.h * y3;
        m.f = y0;
    }
    // The denominator is linear in u and v: positive at the corners means
    // positive over the whole square.
    for (double u : {0.0, 1.0})
        for (double v : {0.0, 1.0})
            if (m.g * u + m.h * v + 1.0 <= 0) return false;
    out = m;
    return true;
}

bool perspective_resample(const ScanFile& scan, const Frame& frame, uint8_t* bitmap,
                          const char*& reason) {
    Homography m;
    if (!frame_homography(frame, m)) {
        reason = "the corners do not make a convex four-sided frame";
        return false;
    }
    const int stride = row_bytes(scan), height = scan.image_height, width = scan.width;
    std::vector<uint8_t> pixels(size_t(stride) * size_t(height));
    // The rows are stored bottom-up: one seek, then reads up the picture.
    seek_image_row(scan, height - 1);
    // Storing at y * stride turns the picture top-down, matching the y of the map.
    for (int y = height - 1; y >= 0; --y) {
        read_next_row(scan);
        std::copy(row_buffer, row_buffer + stride, pixels.begin() + long(y) * stride);
    }
    const double step = 1.0 / (256.0 * SAMPLES);
    for (int cx = 0; cx < 256; ++cx)
        for (int cy = 0; cy < 256; ++cy) {
            int ink = 0;
            for (int i = 0; i < SAMPLES; ++i) {
                const double u = (cx * SAMPLES + i + 0.5) * step;
                for (int j = 0; j < SAMPLES; ++j) {
                    const double v = (cy * SAMPLES + j + 0.5) * step;
                    double x, y;
                    m.map(u, v, x, y);
                    // Points off the picture count as no ink. The test precedes the int casts,
                    // which would turn -0.5 into pixel 0.
                    if (!(x >= 0 && y >= 0 && x < width && y < height)) continue;
                    const int px = int(x), py = int(y);
                    ink += row_pixel(&pixels[size_t(py) * size_t(stride)], px);
                }
            }
            // Of 64 samples 33 make ink; an even 32 stays blank.
            bitmap[cx * 256 + cy] = ink * 2 > SAMPLES * SAMPLES ? 1 : 0;
        }
    return true;
}
