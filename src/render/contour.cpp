// Contour drawing: segments walked by fixed-point forward differencing and
// drawn line by line through the pixel sinks, in every draw mode.
#include "render/contour.h"

#include "model/model.h"
#include "model/work_room.h"
#include "render/curve_walk.h"
#include "render/draw_modes.h"
#include "render/line_walk.h"
#include "render/raster.h"
#include "render/small_division.h"

using namespace curve_walk;

namespace {

// Running position of a curve walk: a whole point and a 16-bit fraction per
// axis in 1/256 units.
struct Walker {
    int16_t x, y;
    int16_t fx = 128, fy = 128;

    // Advance by (dx, dy) in 1/256 units and draw the piece to the new whole
    // position.
    void step(int32_t dx, int32_t dy, int16_t mode) {
        fx = int16_t(fx + dx);
        fy = int16_t(fy + dy);
        const int16_t wx = int16_t(fx >> 8);
        const int16_t wy = int16_t(fy >> 8);
        draw_line_segment(x, y, int16_t(x + wx), int16_t(y + wy), mode);
        x = int16_t(x + wx);
        fx = int16_t(fx - 256 * wx);
        y = int16_t(y + wy);
        fy = int16_t(fy - 256 * wy);
    }
};

void draw_segment(const uint8_t* c, int d, int16_t mode) {
    const int m = mode >= 0 ? 2 : 1;
    const int pp = d - 3, n = d + 3, nn = d + 6;
    switch (c[d] & SEG_KIND_MASK) {
        case SEG_LINE: {
            const Point16 p0 = scaled_point(c, d, m), p1 = scaled_point(c, n, m);
            draw_line_segment(p0.x, p0.y, p1.x, p1.y, mode);
            break;
        }
        case SEG_SMOOTH_FORWARD:
            draw_quadratic_segment(segment_guide(c, d, m), scaled_point(c, d, m),
                                   scaled_point(c, n, m), SEG_SMOOTH_FORWARD, mode);
            break;
        case SEG_SMOOTH_BACKWARD:
            draw_quadratic_segment(segment_guide(c, d, m), scaled_point(c, n, m),
                                   scaled_point(c, d, m), SEG_SMOOTH_BACKWARD, mode);
            break;
        default:
            draw_cubic_segment(scaled_point(c, pp, m), scaled_point(c, d, m), scaled_point(c, n, m),
                               scaled_point(c, nn, m), mode);
            break;
    }
}

}  // namespace

void draw_quadratic_segment(Point16 g, Point16 s, Point16 e, int kind, int16_t mode) {
    const bool backward = kind == SEG_SMOOTH_BACKWARD;
    QuadraticWalk qw;
    if (!start_quadratic(g, s, e, backward, qw)) {
        if (backward)
            draw_line_segment(e.x, e.y, s.x, s.y, mode);
        else
            draw_line_segment(s.x, s.y, e.x, e.y, mode);
        return;
    }
    Walker w{qw.start.x, qw.start.y};
    for (int32_t i = 0; i < qw.st.n; ++i) {
        int32_t stepx, stepy;
        qw.next(stepx, stepy);
        w.step(stepx, stepy, mode);
    }
    draw_line_segment(w.x, w.y, qw.end.x, qw.end.y, mode);
}

void draw_cubic_segment(Point16 a, Point16 p0, Point16 p1, Point16 b, int16_t mode) {
    CubicWalk cw;
    if (!start_cubic(a, p0, p1, b, cw)) {
        draw_line_segment(p0.x, p0.y, p1.x, p1.y, mode);
        return;
    }
    Walker w{p0.x, p0.y};
    for (int32_t i = 0; i < cw.st.n; ++i) {
        int32_t stepx, stepy;
        cw.next(stepx, stepy);
        w.step(stepx, stepy, mode);
    }
    draw_line_segment(w.x, w.y, p1.x, p1.y, mode);
}

void draw_contour_segments(ContourView contour, int16_t mode) {
    if (contour.len <= 0 || contour.len > contour.limit) return;
    make_cyclic(contour.points, contour.len);
    for (int d = 0; d < contour.len; d += 3) draw_segment(contour.points, d, mode);
}

void draw_contour(int16_t mode, int16_t from, int16_t to) {
    // The work contour's colour tells where it came from.
    if (mode == COLOUR_TRACED && library.contour_source == SRC_LIBRARY) mode = COLOUR_LIBRARY;
    draw_contour_view({contours.work_contour, contours.work_len, work_contour_capacity()}, mode,
                      from, to);
}

void draw_contour_view(ContourView contour, int16_t mode, int16_t from, int16_t to) {
    const int16_t len = contour.len;
    // An empty contour has nothing to draw; a longer one than the buffer can
    // hold would have its cyclic copy written past the buffer.
    if (len <= 0 || len > contour.limit) return;
    uint8_t* c = contour.points;
    make_cyclic(c, len);

    if (to - from > len) {
        from = 0;
        to = len;
    }
    for (int i = from; i < to; i += 3) {
        const int d = wrap_offset(i, len);
        draw_segment(c, d, mode);
        if (mode > 0)
            draw_point_mark(c[d + 1], c[d + 2], int16_t(c[d] + 1));
        else if (mode == MODE_ERASE)
            draw_point_mark(c[d + 1], c[d + 2], 0);
    }
}
