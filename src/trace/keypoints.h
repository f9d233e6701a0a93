// Key points on a chain of direction codes.
//
// The key-point array A[0..N + 1]: A[0] a copy of the first code, A[1..N - 1]
// the chain codes (1..8 in bits 0-3), A[N] and A[N + 1] zero. find_key_points
// sets KEY_MARK (bit 7) on the entries after whose step a control point
// belongs; the last code A[N - 1] is always marked.
//
// Indexes, run lengths and their products are 16-bit signed and wrap.
#pragma once

#include <cstdint>

constexpr uint8_t KEY_MARK = 0x80;

void find_key_points(uint8_t* a, int16_t n);

// How far back from the cursor a slope change between the run pairs (f, g)
// and (h, i) is marked.
int16_t break_offset(int16_t f, int16_t g, int16_t h, int16_t i);

// A key-point array A[0..N + 1] for the span routines that find_key_points
// runs on the spans between consecutive marks: split_span_by_ratio marks the
// ratio changes inside [first, end), split_unmarked_span the second look at
// a span without marks. Both read and mark only entries inside the span.
struct KeyPointArray {
    uint8_t* keys;
    int16_t n;
};
void split_span_by_ratio(const KeyPointArray& array, int16_t first, int16_t end);
void split_unmarked_span(const KeyPointArray& array, int16_t first, int16_t end);
