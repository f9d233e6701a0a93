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

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

extern bool fast_measure_enabled;  // true unless a test asks for the plain way
extern constinit thread_local bool fast_measure_active;  // a FastMeasureScope is open and enabled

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
// depend on (the contour with its cyclic lead-in and lead-out in place): the
// 12 bytes of the points d - 3 .. d + 6 as they lie in the contour, with
// each kind cut to its segment bits and everything the segment's kind does
// not read cleared. A line reads its two ends; a forward quadratic the point
// before as well, with its kind; a backward one the point after next and the
// next point's kind; a cubic the four points.
struct SegmentKey {
    uint64_t lo;  // bytes d - 3 .. d + 4
    uint32_t hi;  // bytes d + 5 .. d + 8
};

namespace measure_cache_detail {
// Byte masks of the key, by segment kind (little-endian words).
constexpr uint64_t LO_MASK[4] = {
    0xFF00FFFF03000000ull,  // line: own kind, d.x, d.y, n.x
    0xFF00FFFF03FFFF03ull,  // forward: pp kind, pp.x, pp.y, own kind, d.x, d.y, n.x
    0xFF03FFFF03000000ull,  // backward: own kind, d.x, d.y, n kind, n.x
    0xFF00FFFF03FFFF00ull,  // cubic: pp.x, pp.y, own kind, d.x, d.y, n.x
};
constexpr uint32_t HI_MASK[4] = {
    0x000000FFu,  // n.y
    0x000000FFu,  // n.y
    0xFFFF00FFu,  // n.y, nn.x, nn.y
    0xFFFF00FFu,  // n.y, nn.x, nn.y
};

// Direct-mapped: a slot holds the last segment whose key hashed to it,
// tagged with the generation of the map its cost was measured on, so a new
// generation empties the cache at no cost (0 never matches).
struct Entry {
    uint64_t lo;
    uint32_t hi;
    uint32_t generation;
    int32_t cost;
};
constexpr int SLOT_BITS = 10;
extern constinit thread_local Entry entries[1 << SLOT_BITS];
extern constinit thread_local uint32_t generation;

inline Entry& slot_of(const SegmentKey& key) {
    const uint64_t h = (key.lo ^ (uint64_t(key.hi) << 29)) * 0x9E3779B97F4A7C15ull;
    return entries[h >> (64 - SLOT_BITS)];
}
}  // namespace measure_cache_detail

inline SegmentKey segment_key(const uint8_t* c, int d) {
    using namespace measure_cache_detail;
    static_assert(std::endian::native == std::endian::little);
    uint64_t lo;
    uint32_t hi;
    std::memcpy(&lo, c + d - 3, 8);
    std::memcpy(&hi, c + d + 5, 4);
    const int kind = c[d] & 3;
    return {lo & LO_MASK[kind], hi & HI_MASK[kind]};
}

inline bool find_segment_cost(const SegmentKey& key, int32_t& cost) {
    using namespace measure_cache_detail;
    const Entry& e = slot_of(key);
    if (e.generation != generation || e.lo != key.lo || e.hi != key.hi) return false;
    cost = e.cost;
    return true;
}

inline void store_segment_cost(const SegmentKey& key, int32_t cost) {
    using namespace measure_cache_detail;
    Entry& e = slot_of(key);
    e = {key.lo, key.hi, generation, cost};
}
