// Work-contour helpers for the fitting tests: load and read back points,
// and traced boundaries painted from a contour's own measured pixels.
#pragma once

#include <cstring>
#include <ostream>
#include <vector>

#include "model/model.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/pixel_log.h"
#include "support/editor_test.h"

inline void set_work(const std::vector<control_point>& pts) {
    std::memcpy(contours.work_contour, pts.data(), pts.size() * 3);
    contours.work_len = int16_t(pts.size() * 3);
}

inline std::vector<control_point> work() {
    std::vector<control_point> pts(size_t(contours.work_len / 3));
    std::memcpy(pts.data(), contours.work_contour, pts.size() * 3);
    return pts;
}

// Marks as traced boundary every grid cell the given contour passes through
// when it is measured, so that contour lies exactly on the boundary. Leaves
// the contour in the work contour.
inline void paint_boundary(const std::vector<control_point>& pts) {
    set_work(pts);
    PixelLog log;
    draw_contour(MODE_MEASURE, 0, contours.work_len);
    for (const Pixel& p : log.pixels)
        if (p.x >= 0 && p.x < GRID_SIZE && p.y >= 0 && p.y < GRID_SIZE)
            glyph_cell(p.x, p.y) = CELL_TRACED;
}
