// Key points on a chain of direction codes.
//
// The key-point array A[0..N + 1]: A[0] a copy of the first code, A[1..N - 1]
// the chain codes (1..8 in bits 0-3), A[N] and A[N + 1] zero. find_key_points
// sets KEY_MARK (bit 7) on the entries after whose step a control point
// belongs; the last code A[N - 1] is always marked.
//
// The helpers work on the array and the N that find_key_points was last given;
// indexes, run lengths and their products are 16-bit signed and wrap.
#pragma once

#include <cstdint>

constexpr uint8_t KEY_MARK = 0x80;

void find_key_points(uint8_t* a, int16_t n);

void set_key_mark(int16_t i);
void clear_key_mark(int16_t i);
// Marks slope changes inside the segment [start, end) made of runs of a and b.
void mark_segment_breaks(int16_t a, int16_t b, int16_t start, int16_t end);
// How far back from the cursor a slope change between the run pairs (f, g)
// and (h, i) is marked.
int16_t break_offset(int16_t f, int16_t g, int16_t h, int16_t i);
// One pass over the spans between consecutive marks.
void refine_key_points();
void split_span_by_ratio(int16_t first, int16_t end);
void split_unmarked_span(int16_t first, int16_t end);
