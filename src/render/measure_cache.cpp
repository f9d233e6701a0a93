// The measuring shortcuts of curve fitting: the scope that switches them on
// and the cache of segment costs.
#include "render/measure_cache.h"

#include <cstring>

#include "core/model.h"
#include "render/distance_map.h"

bool fast_measure_enabled = true;
bool fast_measure_active = false;
int32_t measure_limit = std::numeric_limits<int32_t>::max();

namespace {

// Direct-mapped: a slot holds the last segment whose key hashed to it. The
// tag joins the key's kinds (4 bits) with the generation of the map the cost
// was measured on, so a new generation empties the cache at no cost.
struct Entry {
    uint64_t points;
    uint32_t tag;  // generation << 4 | kinds; 0 never matches
    int32_t cost;
};
constexpr int SLOT_BITS = 12;
Entry entries[1 << SLOT_BITS];
uint32_t generation = 1;
constexpr uint32_t LAST_GENERATION = (uint32_t(1) << 28) - 1;

void next_generation() {
    if (++generation > LAST_GENERATION) {
        std::memset(entries, 0, sizeof entries);
        generation = 1;
    }
}

inline uint32_t tag_of(const SegmentKey& key) { return generation << 4 | key.kinds; }

inline Entry& slot_of(const SegmentKey& key) {
    const uint64_t h = (key.points ^ (uint64_t(key.kinds) << 60)) * 0x9E3779B97F4A7C15ull;
    return entries[h >> (64 - SLOT_BITS)];
}

inline uint64_t xy(const uint8_t* c, int offset, int place) {
    return (uint64_t(c[offset + 1]) | uint64_t(c[offset + 2]) << 8) << (16 * place);
}

}  // namespace

FastMeasureScope::FastMeasureScope() : was_active_(fast_measure_active) {
    if (!fast_measure_enabled) return;
    if (distance_map_sync()) next_generation();
    fast_measure_active = true;
}

FastMeasureScope::~FastMeasureScope() { fast_measure_active = was_active_; }

SegmentKey segment_key(const uint8_t* c, int d) {
    const int pp = d - 3, n = d + 3, nn = d + 6;
    const uint32_t kind = c[d] & SEG_KIND_MASK;
    switch (kind) {
    case SEG_LINE:
        return {xy(c, d, 1) | xy(c, n, 2), kind};
    case SEG_SMOOTH_FORWARD:
        // Its tangent depends on whether the point before is a cubic one.
        return {xy(c, pp, 0) | xy(c, d, 1) | xy(c, n, 2), kind | uint32_t(c[pp] & SEG_KIND_MASK) << 2};
    case SEG_SMOOTH_BACKWARD:
        return {xy(c, d, 1) | xy(c, n, 2) | xy(c, nn, 3), kind | uint32_t(c[n] & SEG_KIND_MASK) << 2};
    default:
        return {xy(c, pp, 0) | xy(c, d, 1) | xy(c, n, 2) | xy(c, nn, 3), kind};
    }
}

bool find_segment_cost(const SegmentKey& key, int32_t& cost) {
    const Entry& e = slot_of(key);
    if (e.tag != tag_of(key) || e.points != key.points) return false;
    cost = e.cost;
    return true;
}

void store_segment_cost(const SegmentKey& key, int32_t cost) {
    Entry& e = slot_of(key);
    e.points = key.points;
    e.tag = tag_of(key);
    e.cost = cost;
}
