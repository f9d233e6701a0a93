// The boundary distance map and its sync with glyph_bitmap.
#include "render/distance_map.h"

#include <array>
#include <bit>
#include <cstring>

#include "model/model.h"

namespace distance_map_detail {
alignas(16) constinit thread_local uint8_t squared[SPAN * STRIDE + TAIL]{};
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

// How this thread's map (squared) stands: synced with glyph_bitmap, or
// built from the cells it was given. Per thread, as the map itself.
struct MapSync {
    bool filled = false;
    // The map holds no boundary cell, nor the copy a traced mark (so a
    // bitmap without marks is in sync with both).
    bool without_boundary = true;
    // The copy of the bitmap lags behind it: records were taken without it.
    bool seen_stale = false;
    uint32_t synced_at = 0;  // the write count of the last sync
    // The map is built from given cells, and they changed since the last sync.
    bool given = false;
    bool given_changed = false;
};
constinit thread_local MapSync map_sync{};

// What syncing with glyph_bitmap compares against, kept by the one thread
// that scans glyph_bitmap and syncs its map with it; a thread whose map is
// given its cells (distance_map_start_given) reads none of it. The copy is
// glyph_bitmap as it was at the last sync, unless seen_stale says records
// were taken since; it starts as an empty bitmap, which is what the map (all
// NONE) starts as too. Steps of scans and other writes are counted; the map
// knows the count it was last synced at, and a record the counts before and
// after its step.
struct BitmapSync {
    uint8_t seen[GLYPH_CELLS];
    uint32_t write_count = 1;
    uint32_t record_before = 0, record_after = 0;
    bool record_usable = false;
};
BitmapSync bitmap_sync;

void fill_none(MapSync& m) {
    std::memset(squared, NONE, sizeof squared);
    m.filled = true;
}

using Bytes16 = uint8_t __attribute__((vector_size(16)));

// Lowers every position within distance 7 of the boundary cell (x, y): 15
// runs of 16 positions along y, one for each column x - 7 .. x + 7.
inline void add_boundary_cell(int x, int y) {
    uint8_t* row = squared + x * STRIDE + y;  // (x - 7 + PAD, y - 7 + PAD)
    for (int dx = -7; dx <= 7; ++dx, row += STRIDE) {
        Bytes16 s, r;
        std::memcpy(&s, stamp[dx < 0 ? -dx : dx].data(), 16);
        std::memcpy(&r, row, 16);
        r = r < s ? r : s;
        std::memcpy(row, &r, 16);
    }
}

inline bool any_byte(const Bytes16& v) {
    uint64_t halves[2];
    std::memcpy(halves, &v, 16);
    return (halves[0] | halves[1]) != 0;
}

// Adds the boundary cells of the 16 cells from cell i whose byte in marked
// is 0xFF; true when there was one.
inline bool add_marked_cells(const Bytes16& marked, int i) {
    uint64_t halves[2];
    std::memcpy(halves, &marked, 16);
    bool any = false;
    for (int h = 0; h < 2; ++h)
        for (uint64_t bytes = halves[h]; bytes != 0;) {
            const int byte = std::countr_zero(bytes) >> 3;
            bytes &= ~(uint64_t(0xFF) << (8 * byte));
            const int cell = i + 8 * h + byte;
            add_boundary_cell(cell / GRID_SIZE, cell % GRID_SIZE);
            any = true;
        }
    return any;
}

const Bytes16 traced_bytes = Bytes16{} + CELL_TRACED;

// The map from the bitmap alone, 16 cells at a time: a boundary cell is
// rare among them, and a branch on every cell would mostly mispredict
// around the few there are.
void rebuild(MapSync& m, BitmapSync& b) {
    fill_none(m);
    const uint8_t* bm = glyph.glyph_bitmap;
    m.without_boundary = true;
    for (int i = 0; i < GLYPH_CELLS; i += 16) {
        Bytes16 cells;
        std::memcpy(&cells, bm + i, 16);
        const Bytes16 marked = Bytes16(cells == traced_bytes);
        if (any_byte(marked) && add_marked_cells(marked, i)) m.without_boundary = false;
    }
    std::memcpy(b.seen, bm, sizeof b.seen);
    m.seen_stale = false;
}

constexpr int BLOCK = 64;

inline bool block_unchanged(const uint8_t* now, const uint8_t* then) {
    Bytes16 diff = {};
    for (int k = 0; k < BLOCK; k += 16) {
        Bytes16 a, b;
        std::memcpy(&a, now + k, 16);
        std::memcpy(&b, then + k, 16);
        diff |= a ^ b;
    }
    return !any_byte(diff);
}

enum class BlockChange { Lost, Gained, Other };

// Adds the boundary cells the block at cell i gained and takes it into the
// copy; Lost (and the copy left as it was) when it lost one.
BlockChange sync_block(MapSync& m, BitmapSync& b, int i) {
    constexpr int PARTS = BLOCK / 16;
    Bytes16 now[PARTS], then[PARTS], gained[PARTS];
    std::memcpy(now, glyph.glyph_bitmap + i, BLOCK);
    std::memcpy(then, b.seen + i, BLOCK);
    Bytes16 lost = {};
    for (int k = 0; k < PARTS; ++k) {
        const Bytes16 is = Bytes16(now[k] == traced_bytes), was = Bytes16(then[k] == traced_bytes);
        lost |= was & ~is;
        gained[k] = is & ~was;
    }
    if (any_byte(lost)) return BlockChange::Lost;
    std::memcpy(b.seen + i, now, BLOCK);
    BlockChange result = BlockChange::Other;
    for (int k = 0; k < PARTS; ++k)
        if (add_marked_cells(gained[k], i + 16 * k)) result = BlockChange::Gained;
    if (result == BlockChange::Gained) m.without_boundary = false;
    return result;
}

}  // namespace

MarkRecord mark_record;

namespace {

// The cells of the record. Each was not a boundary cell at the last sync
// (a step notes only the cells it marks), so the copy is not needed to tell
// the new ones, and is left as it was: it goes stale, and the next sync
// without a record builds the map again, which refreshes it. Until then the
// copy's pages are not touched: a run that traces and fits one glyph never
// reads or writes them.
bool apply_record(MapSync& m) {
    const uint8_t* bm = glyph.glyph_bitmap;
    bool changed = false;
    for (int k = 0; k < mark_record.count; ++k) {
        const int cell = mark_record.cells[k];
        if (bm[cell] == CELL_TRACED) {
            add_boundary_cell(cell / GRID_SIZE, cell % GRID_SIZE);
            changed = true;
        }
    }
    if (changed) {
        m.without_boundary = false;
        m.seen_stale = true;
    }
    return changed;
}

}  // namespace

void mark_record_open() {
    BitmapSync& b = bitmap_sync;
    mark_record.count = 0;
    b.record_before = b.write_count;
    b.record_usable = false;
}

void mark_record_close(bool usable) {
    BitmapSync& b = bitmap_sync;
    b.record_after = ++b.write_count;
    b.record_usable = usable;
}

void mark_record_drop() {
    BitmapSync& b = bitmap_sync;
    mark_record.count = 0;
    b.record_usable = false;
    ++b.write_count;
}

void mark_record_drop_cleared() {
    mark_record_drop();
    MapSync& m = map_sync;
    const BitmapSync& b = bitmap_sync;
    // The bitmap has no marks now, like the map and its copy when they hold
    // no boundary cell: they are in sync with it, and the first step's record
    // can bring them up to date without a comparison of the whole bitmap.
    if (m.without_boundary) m.synced_at = b.write_count;
}

void distance_map_start_given() {
    MapSync& m = map_sync;
    fill_none(m);
    m.given = true;
    m.given_changed = true;
}

void distance_map_give_cells(const uint16_t* cells, int count) {
    for (int k = 0; k < count; ++k) add_boundary_cell(cells[k] / GRID_SIZE, cells[k] % GRID_SIZE);
    if (count > 0) map_sync.given_changed = true;
}

void distance_map_end_given() {
    MapSync& m = map_sync;
    m.given = false;
    // Neither the map nor the copy fit the bitmap now: the next sync without
    // a record builds both again, and no record fits.
    m.without_boundary = false;
    m.seen_stale = true;
    m.synced_at = 0;
}

bool distance_map_sync() {
    MapSync& m = map_sync;
    BitmapSync& b = bitmap_sync;
    if (m.given) {
        const bool changed = m.given_changed;
        m.given_changed = false;
        return changed;
    }
    if (!m.filled) fill_none(m);
    constexpr int32_t ROOM = int32_t(sizeof mark_record.cells / sizeof mark_record.cells[0]);
    if (b.record_usable && mark_record.count <= ROOM && m.synced_at == b.record_before &&
        b.write_count == b.record_after) {
        b.record_usable = false;
        m.synced_at = b.write_count;
        return apply_record(m);
    }
    b.record_usable = false;
    m.synced_at = b.write_count;
    if (m.seen_stale) {
        rebuild(m, b);
        return true;
    }
    const uint8_t* bm = glyph.glyph_bitmap;
    bool changed = false;
    // 64 cells at a time; only the blocks that differ from the copy are
    // looked at more closely.
    for (int i = 0; i < GLYPH_CELLS; i += BLOCK) {
        if (block_unchanged(bm + i, b.seen + i)) continue;
        switch (sync_block(m, b, i)) {
            case BlockChange::Lost:
                // A boundary cell went away: lowering cannot undo it.
                rebuild(m, b);
                return true;
            case BlockChange::Gained:
                changed = true;
                break;
            case BlockChange::Other:
                break;
        }
    }
    return changed;
}
