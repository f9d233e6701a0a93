// Boundary tracing: outline n of glyph_bitmap into the work contour.
#pragma once

#include <cstdint>

constexpr int CHAIN_BUFFER_SIZE = 4096;
constexpr int CHAIN_CAPACITY = 4091;
constexpr int MIN_OUTLINE_CODES = 11;

// The cut-corner correction inserts at most one code per three codes of the
// chain (two insertions are at least four places apart) plus one for the
// wrap at the chain's start: this is the room it gets beyond the capacity.
constexpr int CHAIN_CORRECTION_ROOM = (CHAIN_CAPACITY + 2) / 3 + 1;

// Grid steps of the direction indexes 0..7 (code = index + 1); a rising index
// turns counter-clockwise on the screen.
struct DirectionStep {
    int8_t dx;
    int8_t dy;
};
extern const DirectionStep DIRECTION_STEPS[8];

// The working store of tracing: header, then the key-point array (entry 0 a
// copy of the first code, entries 1..L the chain, two zero entries behind).
struct ChainBuffer {
    int16_t count;  // N = L + 1
    uint8_t start_x;
    uint8_t start_y;
    uint8_t keys[1 + CHAIN_CAPACITY + CHAIN_CORRECTION_ROOM + 2];
};
extern ChainBuffer chain_buffer;

// Returns the new work_len: 3 x the control points of outline n, or 0 when
// the bitmap holds fewer than n + 1 outlines.
int16_t trace_outline(int16_t n);
