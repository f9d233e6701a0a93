// The OS/2 table's Unicode range bits: which blocks a font's code points
// touch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

struct unicode_range_block {
    uint32_t first, last;
    int bit;
};

extern const unicode_range_block UNICODE_RANGE_BLOCKS[];
extern const size_t UNICODE_RANGE_BLOCK_COUNT;

// The bits whose blocks hold at least one of the code points; bit 57 for
// any code point beyond the BMP.
std::set<int> unicode_range_bits(const std::vector<uint32_t>& code_points);
