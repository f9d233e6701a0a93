// Boundary tracing: outline n of glyph_bitmap into the work contour.
#pragma once

#include <cstdint>
#include <vector>

#include "model/model.h"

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
// the bitmap holds fewer than n + 1 outlines. The boundaries before outline n
// are followed again for their marks but give no chain-overflow diagnostics:
// each boundary's diagnostics come once, when it is followed as its outline,
// as one continuing scan gives them.
int16_t trace_outline(int16_t n);

// Chain overflow: each time a code arrives at a full chain while a boundary
// is followed, one diagnostic "out of aword range\n\a". The report gets the
// number of them one boundary gave, once that boundary has been followed;
// nullptr (the default) writes each to the console, which rings its bell.
using ChainOverflowReport = void (*)(long count);
void set_chain_overflow_report(ChainOverflowReport report);
// The text is kept byte for byte as the editor has always printed it.
constexpr char CHAIN_OVERFLOW_TEXT[] = "out of aword range\n\a";

// One scan that yields outline 0, 1, 2, ... in turn. When next() has left
// outline n in the work contour, glyph_bitmap carries exactly the marks that
// trace_outline(n) leaves, so the outline can be fitted against them right
// away before the scan goes on. Nothing else may write glyph_bitmap between
// begin() and the last next() (the distance map of fitting trusts the record
// of the marks each next() makes); trace_outline in between clears the
// scan's marks.
class OutlineScan {
  public:
    // Clears the marks of glyph_bitmap and finds the cells that may start a
    // boundary.
    void begin();
    // The next outline into the work contour; returns the new work_len, or
    // 0 (work_len 0, work contour left as it was) when none is left.
    int16_t next();
    // Follows boundaries up to the next one long enough to be an outline,
    // whose chain is then in chain_buffer and whose start cell is (sx, sy);
    // false when the scan has reached the end of the grid.
    bool follow_next(int& sx, int& sy);

  private:
    static constexpr int ROW_WORDS = 256 / 64;
    // Row by row, a bit for every cell that may start a boundary: ink with
    // no ink (or the grid's edge) to its left. Ink never changes during a
    // scan and the traced mark only goes on ink, so this is found once, while
    // the marks are cleared, and the scan need not walk the bitmap across its
    // columns.
    // Row word y * ROW_WORDS + w holds columns 64 w .. 64 w + 63 of row y.
    uint64_t edge_bits_[256 * ROW_WORDS];
    int word_ = 256 * ROW_WORDS;  // the row word being scanned
    uint64_t pending_ = 0;        // its start cells not looked at yet
};

// trace_outline(n) for stepping through the traced set: when the last call
// with the same steps left outline n - 1 and glyph_bitmap still holds what
// that call left, the scan goes on from there, so a step costs one outline
// whatever n is; otherwise the scan starts again. The outline, the marks
// and the diagnostics are those of trace_outline(n).
struct TracedSteps {
    OutlineScan scan;
    uint8_t left[GLYPH_CELLS];  // glyph_bitmap as the last call left it
    int16_t last = -1;          // the outline it left; -1: none to go on from
};
int16_t trace_outline_stepping(TracedSteps& steps, int16_t n);

// Every outline of glyph_bitmap traced to its close, whatever its length,
// for the glyphs that become fonts: the outlines of OutlineScan in its order,
// each with all its points (what the work contour holds of it is exactly
// OutlineScan's outline), then the holes that scan passes by because
// another boundary has marked all their start cells (a ring one cell
// thick). Nothing overflows, so nothing is reported. The marks and their
// record are kept as OutlineScan::next keeps them.
class WholeOutlineScan {
  public:
    void begin();
    // The next outline's points; false (points empty) when none is left.
    bool next(std::vector<control_point>& points);
    // The boundaries followed so far that were too short to be outlines.
    int short_boundaries() const;

  private:
    void find_holes();
    bool follow_next_hole(int& sx, int& sy);
    // The ink piece of cell and the background piece left of it.
    uint64_t pair_at(int cell) const;

    OutlineScan scan_;
    bool holes_ = false;        // the scan is through; holes are looked for
    std::vector<int32_t> ink_;  // piece labels, cell by cell
    std::vector<int32_t> paper_;
    std::vector<uint64_t> followed_;  // pairs of pieces with a followed boundary, sorted
    int hole_at_ = 0;                 // the next cell to look at, row by row
};
