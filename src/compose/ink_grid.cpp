/*
 * Measures a grid's ink: the box it fills, its cell count and how far two grids agree.
 */
#include "compose/ink_grid.h"

ink_box ink_grid::box() const {
    // Starts inside out, so the first ink cell sets all four sides; without ink it stays so and
    // the all-zero box is returned instead.
    ink_box b{INK_GRID_SIZE, INK_GRID_SIZE, 0, 0};
    for (int x = 0; x < INK_GRID_SIZE; ++x)
        for (int y = 0; y < INK_GRID_SIZE; ++y)
            if (at(x, y)) {
                if (x < b.x0) b.x0 = x;
                if (y < b.y0) b.y0 = y;
                if (x + 1 > b.x1) b.x1 = x + 1;
                if (y + 1 > b.y1) b.y1 = y + 1;
            }
    return b.empty() ? ink_box{} : b;
}

long ink_grid::ink() const {
    long n = 0;
    for (uint8_t c : cells) n += c != 0;
    return n;
}

double ink_iou(const ink_grid& a, const ink_grid& b) {
    long both = 0, either = 0;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        both += a.cells[i] && b.cells[i];
        either += a.cells[i] || b.cells[i];
    }
    return either ? double(both) / double(either) : 1.0;
}
