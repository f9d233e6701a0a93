// A 256x256 grid of ink cells in the layout of the editor's glyph bitmap
// (cell x * 256 + y, 1 for ink), with the box its ink takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int INK_GRID_SIZE = 256;

struct ink_box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open: x0 <= x < x1
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool operator==(const ink_box&) const = default;
};

struct ink_grid {
    std::vector<uint8_t> cells = std::vector<uint8_t>(INK_GRID_SIZE * INK_GRID_SIZE, 0);

    uint8_t at(int x, int y) const { return cells[size_t(x) * INK_GRID_SIZE + size_t(y)]; }
    void set(int x, int y, uint8_t v = 1) { cells[size_t(x) * INK_GRID_SIZE + size_t(y)] = v; }
    bool inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < INK_GRID_SIZE && y < INK_GRID_SIZE;
    }
    // The smallest box holding every ink cell; empty without ink.
    ink_box box() const;
    long ink() const;
};

// Ink in both over ink in either; 1 for two empty grids.
double ink_iou(const ink_grid& a, const ink_grid& b);
