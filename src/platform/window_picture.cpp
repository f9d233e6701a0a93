/*
 * Converts positions between window and surface with one pair of rounding rules: one helper gives
 * the cell at an offset, another the first offset showing a cell. They are inverses, so pointer
 * mapping, block corners and the work area's edges agree to the pixel. The magnified overloads
 * apply the same helpers to the work rectangle and the view's size, and otherwise fall back to the
 * plain ones. Everything is computed from the arguments, with no state kept.
 */
#include "platform/window_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/surface.h"

namespace {

// Along one axis: a window offset as the cell under its centre, clamped.
int cell_under(int offset, int size, int cells) {
    if (offset < 0 || size <= 0) return 0;
    // The centre is offset + 1/2, doubled to stay in integers: with 640 cells over 960 pixels,
    // offsets 0, 1, 2, 3 give cells 0, 1, 1, 2.
    return std::min(cells - 1, static_cast<int>((int64_t(2 * offset + 1) * cells) / (2 * size)));
}

// The least offset p with (2p + 1) * cells >= 2 * size * cell: the first
// window pixel showing `cell`.
int first_offset(int cell, int size, int cells) {
    const int64_t n = int64_t(2) * size * cell - cells;
    // Division rounding up; with 640 cells over 960 pixels, cell 2 has n = 3200 and starts at 3,
    // where cell_under first gives 2.
    return n <= 0 ? 0 : static_cast<int>((n + 2 * cells - 1) / (2 * cells));
}

// The middle of the window pixels that show `cell`.
int middle_offset(int cell, int size, int cells) {
    const int lo = first_offset(cell, size, cells), hi = first_offset(cell + 1, size, cells) - 1;
    // In a picture smaller than the surface some cells get no pixel, so hi falls below lo; lo then
    // stands in.
    return hi < lo ? lo : (lo + hi) / 2;
}

bool over(const PictureRect& r, int wx, int wy) {
    return wx >= r.x && wx < r.x + r.w && wy >= r.y && wy < r.y + r.h;
}

bool magnified(const WorkView& v, int x, int y) { return v.zoom > 1 && v.shows(x, y); }

// At zoom 1 the view is as large as the work area, so the only position left is its top left
// corner.
WorkView clamped(WorkView v) {
    v.x = std::clamp(v.x, WORK_X, WORK_X + WORK_W - v.w());
    v.y = std::clamp(v.y, WORK_Y, WORK_Y + WORK_H - v.h());
    return v;
}

}  // namespace

PictureRect picture_rect(int width, int height, int scale, bool square) {
    const double stretch = square ? SQUARE_STRETCH : 1.0;
    double s =
        scale > 0 ? scale : std::min(width / double(gfx::WIDTH), height / (gfx::HEIGHT * stretch));
    PictureRect r;
    r.w = std::max(1, static_cast<int>(std::lround(gfx::WIDTH * s)));
    r.h = std::max(1, static_cast<int>(std::lround(gfx::HEIGHT * s * stretch)));
    // Negative when a forced scale makes the picture wider than the window: both sides are then
    // cut equally.
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

void window_to_surface(const PictureRect& r, int wx, int wy, int& x, int& y) {
    x = cell_under(wx - r.x, r.w, gfx::WIDTH);
    y = cell_under(wy - r.y, r.h, gfx::HEIGHT);
}

void surface_to_window(const PictureRect& r, int x, int y, int& wx, int& wy) {
    wx = r.x + middle_offset(x, r.w, gfx::WIDTH);
    wy = r.y + middle_offset(y, r.h, gfx::HEIGHT);
}

void initial_window_size(int width, int height, int scale, bool square, int& w, int& h) {
    const double stretch = square ? SQUARE_STRETCH : 1.0;
    const double fit = std::min(width / double(gfx::WIDTH), height / (gfx::HEIGHT * stretch));
    double s = scale > 0 ? scale : std::floor(fit);
    // A fraction is used only below scale 1; an area without size falls back to 1.
    if (s < 1) s = fit > 0 ? fit : 1;
    w = std::max(1, static_cast<int>(std::lround(gfx::WIDTH * s)));
    h = std::max(1, static_cast<int>(std::lround(gfx::HEIGHT * s * stretch)));
}

PictureRect work_rect(const PictureRect& r) {
    PictureRect w;
    w.x = r.x + first_offset(WORK_X, r.w, gfx::WIDTH);
    w.y = r.y + first_offset(WORK_Y, r.h, gfx::HEIGHT);
    // The width is the difference of two rounded edges, not a rounded width, so the area ends
    // exactly where column 512 begins.
    w.w = r.x + first_offset(WORK_X + WORK_W, r.w, gfx::WIDTH) - w.x;
    w.h = r.y + first_offset(WORK_Y + WORK_H, r.h, gfx::HEIGHT) - w.y;
    return w;
}

void window_to_surface(const PictureRect& r, const WorkView& v, int wx, int wy, int& x, int& y) {
    const PictureRect wr = work_rect(r);
    if (v.zoom <= 1 || !over(wr, wx, wy)) {
        window_to_surface(r, wx, wy, x, y);
        return;
    }
    x = v.x + cell_under(wx - wr.x, wr.w, v.w());
    y = v.y + cell_under(wy - wr.y, wr.h, v.h());
}

void surface_to_window(const PictureRect& r, const WorkView& v, int x, int y, int& wx, int& wy) {
    if (!magnified(v, x, y)) {
        surface_to_window(r, x, y, wx, wy);
        return;
    }
    const PictureRect wr = work_rect(r);
    wx = wr.x + middle_offset(x - v.x, wr.w, v.w());
    wy = wr.y + middle_offset(y - v.y, wr.h, v.h());
}

void surface_corner(const PictureRect& r, const WorkView& v, int x, int y, int& wx, int& wy) {
    if (!magnified(v, x, y)) {
        wx = r.x + first_offset(x, r.w, gfx::WIDTH);
        wy = r.y + first_offset(y, r.h, gfx::HEIGHT);
        return;
    }
    const PictureRect wr = work_rect(r);
    wx = wr.x + first_offset(x - v.x, wr.w, v.w());
    wy = wr.y + first_offset(y - v.y, wr.h, v.h());
}

WorkView zoomed(const PictureRect& r, const WorkView& v, int zoom, int wx, int wy) {
    const PictureRect wr = work_rect(r);
    int sx = 0, sy = 0, ox = 0, oy = 0;
    if (over(wr, wx, wy)) {
        window_to_surface(r, v, wx, wy, sx, sy);
        ox = wx - wr.x;
        oy = wy - wr.y;
    } else {
        sx = v.x + v.w() / 2;
        sy = v.y + v.h() / 2;
        ox = wr.w / 2;
        oy = wr.h / 2;
    }
    WorkView n;
    n.zoom = std::clamp(zoom, 1, MAX_ZOOM);
    // Puts the kept pixel back under the pointer: at ox = 300 of 512, going from zoom 1 to 2, sx
    // is 300 and the new view's cell is 150, so n.x = 150.
    n.x = sx - cell_under(ox, wr.w, n.w());
    n.y = sy - cell_under(oy, wr.h, n.h());
    return clamped(n);
}

WorkView panned(const WorkView& v, int dx, int dy) {
    WorkView n = v;
    n.x += dx;
    n.y += dy;
    return clamped(n);
}

WorkView showing(const WorkView& v, int x, int y) {
    WorkView n = v;
    if (x < n.x) n.x = x;
    // Makes x the last visible column: at zoom 8 (64 columns) from 0, x = 100 moves the view to
    // 37.
    if (x >= n.x + n.w()) n.x = x - n.w() + 1;
    if (y < n.y) n.y = y;
    if (y >= n.y + n.h()) n.y = y - n.h() + 1;
    return clamped(n);
}
