// Glyph bitmaps for tests and benchmarks: blocks, rings, strokes and curves
// drawn into a 65,536-cell bitmap (cell (x, y) at x * 256 + y), a busy glyph,
// seeded noise, a comb whose boundary overflows the chain store, and the
// dot-matrix file form of a bitmap. Integer arithmetic only, so the shapes
// are the same on every compiler (examples/busy.dm is made from them).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace glyph_fixtures {

constexpr int GRID = 256;
constexpr int CELLS = GRID * GRID;

inline void clear(uint8_t* bm) { std::memset(bm, 0, CELLS); }

// Cells outside the grid are ignored.
inline void put(uint8_t* bm, int x, int y, uint8_t value = 1) {
    if (x >= 0 && x < GRID && y >= 0 && y < GRID) bm[x * GRID + y] = value;
}

inline uint8_t at(const uint8_t* bm, int x, int y) { return bm[x * GRID + y]; }

// w by h cells with the top-left cell at (x0, y0).
inline void fill_block(uint8_t* bm, int x0, int y0, int w, int h, uint8_t value = 1) {
    for (int x = x0; x < x0 + w; ++x)
        for (int y = y0; y < y0 + h; ++y) put(bm, x, y, value);
}

// Cells whose squared distance from the centre is in [inner^2, outer^2).
inline void draw_ring(uint8_t* bm, int cx, int cy, int outer, int inner, uint8_t value = 1) {
    for (int x = cx - outer; x <= cx + outer; ++x)
        for (int y = cy - outer; y <= cy + outer; ++y) {
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 < outer * outer && d2 >= inner * inner) put(bm, x, y, value);
        }
}

// A stroke of round ends: every cell within half_width of the segment.
inline void draw_stroke(uint8_t* bm, int x0, int y0, int x1, int y1, int half_width,
                        uint8_t value = 1) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const int64_t len2 = dx * dx + dy * dy;
    const int64_t r2 = int64_t(half_width) * half_width;
    const int lo_x = (x0 < x1 ? x0 : x1) - half_width, hi_x = (x0 < x1 ? x1 : x0) + half_width;
    const int lo_y = (y0 < y1 ? y0 : y1) - half_width, hi_y = (y0 < y1 ? y1 : y0) + half_width;
    for (int x = lo_x; x <= hi_x; ++x)
        for (int y = lo_y; y <= hi_y; ++y) {
            const int64_t px = x - x0, py = y - y0;
            int64_t t = px * dx + py * dy;  // projection, scaled by len2
            bool inside;
            if (len2 == 0 || t <= 0) {
                inside = px * px + py * py <= r2;
            } else if (t >= len2) {
                const int64_t qx = x - x1, qy = y - y1;
                inside = qx * qx + qy * qy <= r2;
            } else {
                // Squared distance to the line, times len2.
                const int64_t cross = px * dy - py * dx;
                inside = cross * cross <= r2 * len2;
            }
            if (inside) put(bm, x, y, value);
        }
}

// A thick quadratic curve from (x0, y0) bent towards (cx, cy) to (x1, y1),
// drawn as `pieces` strokes between integer points of the curve.
inline void draw_curve(uint8_t* bm, int x0, int y0, int cx, int cy, int x1, int y1, int half_width,
                       int pieces = 16, uint8_t value = 1) {
    const int k2 = pieces * pieces;
    int px = x0, py = y0;
    for (int k = 1; k <= pieces; ++k) {
        const int a = (pieces - k) * (pieces - k), b = 2 * k * (pieces - k), c = k * k;
        const int nx = (a * x0 + b * cx + c * x1) / k2;
        const int ny = (a * y0 + b * cy + c * y1) / k2;
        draw_stroke(bm, px, py, nx, ny, half_width, value);
        px = nx;
        py = ny;
    }
}

// A glyph of many strokes: a ring, a box, a box split in two, curved falling
// strokes, dots and bars. Its boundaries, in scan order, give 14 outlines.
inline void draw_busy_glyph(uint8_t* bm) {
    clear(bm);
    draw_ring(bm, 60, 58, 42, 28);                  // ring: outer and hole
    fill_block(bm, 130, 20, 100, 14);               // top bar
    draw_curve(bm, 178, 40, 170, 90, 120, 120, 5);  // left-falling stroke
    draw_curve(bm, 194, 56, 204, 96, 244, 118, 5);  // right-falling stroke
    // A box: outer boundary and its hole.
    fill_block(bm, 20, 130, 90, 10);
    fill_block(bm, 20, 130, 10, 100);
    fill_block(bm, 100, 130, 10, 100);
    fill_block(bm, 20, 220, 90, 10);
    // A box split by a middle bar: outer boundary and two holes.
    fill_block(bm, 140, 140, 90, 10);
    fill_block(bm, 140, 140, 10, 100);
    fill_block(bm, 220, 140, 10, 100);
    fill_block(bm, 140, 185, 90, 10);
    fill_block(bm, 140, 230, 90, 10);
    // Dots and a hook below the ring.
    draw_stroke(bm, 40, 108, 48, 118, 4);
    draw_stroke(bm, 80, 106, 72, 118, 4);
    draw_curve(bm, 122, 150, 134, 190, 118, 232, 3);
    draw_ring(bm, 60, 180, 16, 0);  // a round dot inside the box
}

// Seeded noise: each cell of the top-left size by size square is ink with the
// given percentage (splitmix64); the rest of the grid is cleared.
inline void draw_noise(uint8_t* bm, uint64_t seed, int percent, int size = GRID) {
    clear(bm);
    uint64_t state = seed;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            state += 0x9E3779B97F4A7C15ull;
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            bm[x * GRID + y] = (z % 100) < uint64_t(percent) ? 1 : 0;
        }
}

// A comb: a spine along the bottom and one-cell teeth two cells apart. Its
// boundary runs up and down every tooth, about 2 * (teeth * height) codes.
inline void draw_comb(uint8_t* bm, int teeth = 64, int height = 40) {
    clear(bm);
    const int x0 = 0, spine_y = 30 + height;
    fill_block(bm, x0, spine_y, 2 * teeth - 1, 3);
    for (int t = 0; t < teeth; ++t) fill_block(bm, x0 + 2 * t, 30, 1, height);
}

// The dot-matrix file of a bitmap: 4 zero header bytes, then 256 records of
// 32 bytes, record y being row y with the most significant bit leftmost.
inline std::vector<uint8_t> matrix_file_bytes(const uint8_t* bm) {
    std::vector<uint8_t> bytes(4 + 256 * 32, 0);
    for (int y = 0; y < GRID; ++y)
        for (int x = 0; x < GRID; ++x)
            if (at(bm, x, y) & 1) bytes[4 + y * 32 + x / 8] |= uint8_t(0x80 >> (x % 8));
    return bytes;
}

inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline bool write_matrix_file(const std::string& path, const uint8_t* bm) {
    return write_file(path, matrix_file_bytes(bm));
}

}  // namespace glyph_fixtures
