// Shortcuts for measuring contours in MODE_MEASURE during curve fitting.
//
// Fitting measures the same few segments again and again with one point
// changed between two measurements. While a FastMeasureScope is open,
// edge_distance reads the distance map (render/distance_map.h) and
// draw_contour takes the cost of each segment from a cache keyed by all the
// segment's pixels depend on: its kind and the kinds and positions of the
// points it is drawn from. The cache holds costs measured against the map as
// it is since its last change, so a cost is reused only while the boundary
// cells are the same.
//
// With fast_measure_enabled false (or outside a scope) every pixel is
// measured by the ring search: the plain way the shortcuts are checked
// against.
#pragma once

#include <cstdint>
#include <limits>

extern bool fast_measure_enabled;  // true unless a test asks for the plain way
extern bool fast_measure_active;   // a FastMeasureScope is open and enabled

// With the shortcuts, a measurement may stop once its cost reaches
// measure_limit: a trial only asks whether a window costs less than its
// threshold, and a cost only grows as pixels are added. INT32_MAX: none.
extern int32_t measure_limit;

// Sets measure_limit for its lifetime.
class MeasureLimit {
public:
    explicit MeasureLimit(int32_t limit) : saved_(measure_limit) { measure_limit = limit; }
    ~MeasureLimit() { measure_limit = saved_; }
    MeasureLimit(const MeasureLimit&) = delete;
    MeasureLimit& operator=(const MeasureLimit&) = delete;

private:
    int32_t saved_;
};

// Opens the shortcuts for its lifetime: syncs the distance map with
// glyph_bitmap and drops cached costs when the map changed. glyph_bitmap must
// not change while a scope is open.
class FastMeasureScope {
public:
    FastMeasureScope();
    ~FastMeasureScope();
    FastMeasureScope(const FastMeasureScope&) = delete;
    FastMeasureScope& operator=(const FastMeasureScope&) = delete;

private:
    bool was_active_;
};

// What the pixels of the segment starting at byte offset d of a contour
// depend on (the contour with its cyclic lead-in and lead-out in place).
struct SegmentKey {
    uint64_t points;  // x, y of up to four points; unused ones 0
    uint32_t kinds;   // the segment's kind and the neighbour kind it reads
};
SegmentKey segment_key(const uint8_t* c, int d);

bool find_segment_cost(const SegmentKey& key, int32_t& cost);
void store_segment_cost(const SegmentKey& key, int32_t cost);
