// The distance from every position near the grid to the nearest traced
// boundary cell (glyph_bitmap value 5), kept as a map so that curve fitting
// reads each pixel's edge_distance with one load instead of a ring search.
//
// The map holds the squared Chebyshev distance 0, 1, 4, ..., 49, or 100 when
// no boundary cell lies within 7, for every position up to 7 cells outside
// the grid as well (positions further out are 100). distance_map_sync()
// brings it up to date with glyph_bitmap by comparing the bitmap with the
// copy taken at the last sync: a cell that became a boundary cell lowers the
// positions within distance 7 around it, and when any boundary cell went
// away the map is built again from the bitmap. So the map is exact after
// every sync whoever wrote the bitmap, and costs one pass over the bitmap
// plus the work of the new boundary cells.
#pragma once

#include <cstdint>

namespace distance_map_detail {
constexpr int PAD = 7;               // positions kept outside the grid on each side
constexpr int SPAN = 256 + 2 * PAD;  // positions per axis
constexpr int STRIDE = 272;          // bytes per x; a 16-byte run from y - 7 fits
constexpr int TAIL = 16;             // past the last x, so 16 bytes load from any position
extern constinit thread_local uint8_t
    squared[SPAN * STRIDE + TAIL];  // (x + PAD) * STRIDE + (y + PAD)
}  // namespace distance_map_detail

// Returns true when the map changed (new or lost boundary cells).
bool distance_map_sync();

// The map is kept per thread. A thread that fits while another one scans
// cannot sync with glyph_bitmap; it is given the boundary cells instead:
// distance_map_start_given() empties this thread's map and makes its syncs
// report only what distance_map_give_cells() changed since the last one;
// distance_map_end_given() goes back to syncing with glyph_bitmap, which
// builds the map again.
void distance_map_start_given();
void distance_map_give_cells(const uint16_t* cells, int count);  // x * 256 + y each
void distance_map_end_given();

// The record of the marks one step of a continuing scan made, which spares
// the next sync its comparison of the whole bitmap. A step of the scan opens
// the record, notes every cell it turns into a boundary cell and closes it;
// a sync that follows the close, with the map synced right before the step
// opened it, takes the noted cells instead of comparing. This holds because
// nothing but the scan writes glyph_bitmap while a scan runs. Anything else
// that writes it (a new scan's clearing of the marks included) drops the
// record, and every sync without a usable record compares.
struct MarkRecord {
    uint16_t cells[256 * 256];  // x * 256 + y of each cell noted
    int32_t count;              // cells noted; more than the room: not usable
};
extern MarkRecord mark_record;
void mark_record_open();
// A step marks each cell at most once; should the bitmap be written under a
// running scan all the same, the record fills up, stops taking cells and is
// not used.
inline void mark_record_note(int cell) {
    if (mark_record.count < int32_t(sizeof mark_record.cells / sizeof mark_record.cells[0]))
        mark_record.cells[mark_record.count] = uint16_t(cell);
    ++mark_record.count;
}
// usable: the step may be trusted up to the next sync (false when the scan
// has ended: nothing fits against its last step).
void mark_record_close(bool usable);
void mark_record_drop();
// mark_record_drop after a write that cleared every traced mark of the bitmap
// (a scan's start).
void mark_record_drop_cleared();

// The squared distance at (x, y) as of the last sync.
inline int16_t distance_map_lookup(int16_t x, int16_t y) {
    using namespace distance_map_detail;
    const unsigned ux = unsigned(x + PAD), uy = unsigned(y + PAD);
    if (ux >= unsigned(SPAN) || uy >= unsigned(SPAN)) return 100;
    return squared[ux * STRIDE + uy];
}
