// Mappings between the glyph grid and the screen, line drawing through the
// three pixel sinks and the boundary distance.
#include "render/raster.h"

#include <array>

#include "model/model.h"
#include "platform/surface.h"
#include "render/distance_map.h"
#include "render/draw_modes.h"
#include "render/line_walk.h"
#include "render/measure_cache.h"

PlotObserver plot_observer = nullptr;

namespace {

constexpr int VIEW_ROWS = 440;

// Grid row drawn on each view row of the work area, or -1 for the rows that
// lie between two grid rows.
constexpr std::array<int16_t, VIEW_ROWS> make_grid_row_of_view_row() {
    std::array<int16_t, VIEW_ROWS> rows{};
    for (auto& r : rows) r = -1;
    for (int g = 0; g < GRID_SIZE; ++g) rows[(g * 440) / 256] = int16_t(g);
    return rows;
}
constexpr std::array<int16_t, VIEW_ROWS> grid_row_of_view_row = make_grid_row_of_view_row();

inline bool boundary_cell(int x, int y) {
    return glyph.glyph_bitmap[x * GRID_SIZE + y] == CELL_TRACED;
}

// The colour an erased pixel takes: the background ink where the background
// drawing put a pixel for an ink cell, black everywhere else.
int16_t erase_colour(int16_t x, int16_t y) {
    if (interaction.show_background == 0 || (x & 1) != 0) return 0;
    if (x < 0 || x >= 2 * GRID_SIZE || y < 0 || y >= VIEW_ROWS) return 0;
    int16_t g = grid_row_of_view_row[y];
    if (g < 0) return 0;
    return glyph.glyph_bitmap[(x / 2) * GRID_SIZE + g] != 0 ? 7 : 0;
}

}  // namespace

void screen_to_grid(int16_t sx, int16_t sy, int16_t& gx, int16_t& gy) {
    gx = int16_t(sx / 2);
    gy = int16_t((int32_t(sy - 40) * 256) / 440);
}

void grid_to_screen(int16_t& sx, int16_t& sy, int16_t gx, int16_t gy) {
    sx = int16_t(2 * gx);
    sy = int16_t((int32_t(gy) * 880) / 510 + 40);
}

void draw_line_segment(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t mode) {
    if (mode >= 0) {
        y0 = int16_t((int32_t(y0) * 440) / 512);
        y1 = int16_t((int32_t(y1) * 440) / 512);
    }
    rasterise(x0, y0, x1, y1, [mode](int16_t x, int16_t y) { plot_point(x, y, mode); });
}

void plot_point(int16_t x, int16_t y, int16_t mode) {
    if (plot_observer) [[unlikely]]
        plot_observer(x, y, mode);
    if (mode >= 0)
        plot_screen_pixel(x, y, mode);
    else if (mode == MODE_THUMBNAIL)
        plot_thumbnail_pixel(x, y);
    else
        render_state.fit_cost += edge_distance(x, y);
}

void plot_screen_pixel(int16_t x, int16_t y, int16_t colour) {
    const int16_t c = colour != 0 ? colour : erase_colour(x, y);
    if (c != render_state.pen_colour) {
        gfx::set_colour(c);
        render_state.pen_colour = c;
    }
    if (x >= 1 && x <= 510 && y >= 1 && y <= 438) gfx::set_pixel(x, y);
}

void plot_thumbnail_pixel(int16_t x, int16_t y) {
    render_state.pen_colour = 4;
    gfx::set_colour(4);
    gfx::set_pixel(512 + x / 2, y / 2);
}

int16_t edge_distance(int16_t x, int16_t y) {
    // While fitting, the distance map holds the same values as the search.
    if (fast_measure_active) return distance_map_lookup(x, y);
    return edge_distance_ring(x, y);
}

int16_t edge_distance_ring(int16_t x, int16_t y) {
    constexpr int LAST = GRID_SIZE - 1;
    for (int r = 0; r <= 7; ++r) {
        const int x_lo = x - r < 0 ? 0 : x - r;
        const int x_hi = x + r > LAST ? LAST : x + r;
        // The rows above and below the centre.
        for (int row : {y - r, y + r}) {
            if (row < 0 || row > LAST) continue;
            for (int cx = x_lo; cx <= x_hi; ++cx)
                if (boundary_cell(cx, row)) return int16_t(r * r);
        }
        // The columns left and right, without the corners the rows took.
        const int y_lo = y - r + 1 < 0 ? 0 : y - r + 1;
        const int y_hi = y + r - 1 > LAST ? LAST : y + r - 1;
        for (int col : {x - r, x + r}) {
            if (col < 0 || col > LAST) continue;
            for (int cy = y_lo; cy <= y_hi; ++cy)
                if (boundary_cell(col, cy)) return int16_t(r * r);
        }
    }
    return 100;
}

void draw_cursor_mark(int16_t gx, int16_t gy, int16_t colour) {
    const int16_t X = int16_t(2 * gx);
    const int16_t Y = int16_t(2 * gy);
    draw_line_segment(int16_t(X + 5), int16_t(Y + 5), int16_t(X - 5), int16_t(Y - 5), colour);
    draw_line_segment(int16_t(X + 5), int16_t(Y - 5), int16_t(X - 5), int16_t(Y + 5), colour);
}

void draw_point_mark(int16_t gx, int16_t gy, int16_t colour) {
    const int16_t X = int16_t(2 * gx);
    const int16_t Y = int16_t(2 * gy);
    draw_line_segment(int16_t(X + 3), Y, int16_t(X - 3), Y, colour);
    draw_line_segment(X, int16_t(Y - 3), X, int16_t(Y + 3), colour);
}
