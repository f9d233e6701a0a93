// The boundary distance map and its sync with glyph_bitmap.
#include "render/distance_map.h"

#include <array>
#include <cstring>

#include "core/model.h"

namespace distance_map_detail {
alignas(16) uint8_t squared[SPAN * STRIDE];
}  // namespace distance_map_detail

namespace {

using namespace distance_map_detail;

constexpr uint8_t NONE = 100;

// Row a of the stamp: the squared distances from a boundary cell of the
// positions a columns to its side, for y - 7 .. y + 8 (the 16th is out of
// reach, so it lowers nothing).
constexpr std::array<std::array<uint8_t, 16>, 8> make_stamp() {
    std::array<std::array<uint8_t, 16>, 8> s{};
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 16; ++k) {
            const int b = k < 7 ? 7 - k : k - 7;
            const int r = a > b ? a : b;
            s[a][k] = uint8_t(r <= 7 ? r * r : NONE);
        }
    return s;
}
constexpr auto stamp = make_stamp();

// glyph_bitmap as it was at the last sync. Starts as an empty bitmap, which
// is what the map (all NONE) starts as too.
uint8_t seen[GLYPH_CELLS];
bool map_filled = false;

void fill_none() {
    std::memset(squared, NONE, sizeof squared);
    map_filled = true;
}

// Lowers every position within distance 7 of the boundary cell (x, y).
inline void add_boundary_cell(int x, int y) {
    uint8_t* row = squared + x * STRIDE + y;  // (x - 7 + PAD, y - 7 + PAD)
    for (int dx = -7; dx <= 7; ++dx, row += STRIDE) {
        const uint8_t* s = stamp[dx < 0 ? -dx : dx].data();
        for (int k = 0; k < 16; ++k) row[k] = row[k] < s[k] ? row[k] : s[k];
    }
}

void rebuild() {
    fill_none();
    const uint8_t* bm = glyph.glyph_bitmap;
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (bm[x * GRID_SIZE + y] == CELL_TRACED) add_boundary_cell(x, y);
    std::memcpy(seen, bm, sizeof seen);
}

// True when the 256 cells of the column differ from the copy anywhere.
inline bool column_changed(const uint8_t* now, const uint8_t* then) {
    uint64_t diff = 0;
    for (int i = 0; i < GRID_SIZE; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, now + i, 8);
        std::memcpy(&b, then + i, 8);
        diff |= a ^ b;
    }
    return diff != 0;
}

}  // namespace

bool distance_map_sync() {
    if (!map_filled) fill_none();
    const uint8_t* bm = glyph.glyph_bitmap;
    bool changed = false;
    for (int x = 0; x < GRID_SIZE; ++x) {
        const uint8_t* now = bm + x * GRID_SIZE;
        uint8_t* then = seen + x * GRID_SIZE;
        if (!column_changed(now, then)) continue;
        for (int y = 0; y < GRID_SIZE; ++y) {
            const bool was = then[y] == CELL_TRACED, is = now[y] == CELL_TRACED;
            if (was && !is) {
                // A boundary cell went away: lowering cannot undo it.
                rebuild();
                return true;
            }
            if (is && !was) {
                add_boundary_cell(x, y);
                changed = true;
            }
            then[y] = now[y];
        }
    }
    return changed;
}
