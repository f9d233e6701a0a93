// The measuring shortcuts of curve fitting: the scope that switches them on
// and the cache of segment costs.
#include "render/measure_cache.h"

#include <cstring>

#include "model/model.h"
#include "render/distance_map.h"

bool fast_measure_enabled = true;
constinit thread_local bool fast_measure_active = false;

namespace measure_cache_detail {
constinit thread_local Entry entries[1 << SLOT_BITS]{};
constinit thread_local uint32_t generation = 1;
}  // namespace measure_cache_detail

namespace {

using namespace measure_cache_detail;

void next_generation() {
    if (++generation == 0) {
        std::memset(entries, 0, sizeof entries);
        generation = 1;
    }
}

}  // namespace

FastMeasureScope::FastMeasureScope() : was_active_(fast_measure_active) {
    if (!fast_measure_enabled) return;
    // The slots are written once before their first look-up: a page first
    // read and then written faults twice, once for the zero page and once
    // for its own copy.
    static thread_local const bool slots_written = [] {
        std::memset(entries, 0, sizeof entries);
        return true;
    }();
    (void)slots_written;
    if (distance_map_sync()) next_generation();
    fast_measure_active = true;
}

FastMeasureScope::~FastMeasureScope() { fast_measure_active = was_active_; }
