// Bitmaps the fast tracing and fitting paths are checked on, and the two
// ways of running them: plain (trace_outline(n) for every n, every pixel
// measured by the ring search) and fast (one continuing scan, the distance
// map and reused segment costs).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fit/fit.h"
#include "model/model.h"
#include "platform/console.h"
#include "render/measure_cache.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace perf_test {

// Sends the console (the chain-overflow diagnostics of the combs) to a
// scratch stream for its lifetime, not into the test log.
class QuietConsole {
  public:
    QuietConsole() : sink_(std::tmpfile()) { console_set_stream(sink_); }
    ~QuietConsole() {
        console_set_stream(stdout);
        if (sink_) std::fclose(sink_);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

  private:
    FILE* sink_;
};

using Bytes = std::vector<uint8_t>;

struct Case {
    const char* name;
    void (*draw)(uint8_t* bm);
};
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Ink touching every edge and corner of the grid: blocks in the corners, a
// bar along row 0, a one-cell line down the last column, a ring cut by the
// left edge and a frame around the whole grid with a gap.
inline void draw_edge_shapes(uint8_t* bm) {
    using namespace glyph_fixtures;
    clear(bm);
    fill_block(bm, 0, 0, 12, 9);
    fill_block(bm, 244, 0, 12, 12);
    fill_block(bm, 0, 246, 10, 10);
    fill_block(bm, 240, 240, 16, 16);
    fill_block(bm, 30, 0, 150, 2);
    fill_block(bm, 255, 40, 1, 150);
    draw_ring(bm, 0, 128, 30, 18);
    fill_block(bm, 40, 253, 180, 3);
    fill_block(bm, 20, 20, 216, 1);
    draw_stroke(bm, 60, 60, 200, 200, 6);
}

// The whole grid is ink: one outline along the grid's border.
inline void draw_full_grid(uint8_t* bm) { std::memset(bm, 1, glyph_fixtures::CELLS); }

// Rows of small blocks (each an outline of its own) between two combs whose
// boundaries overflow the chain store: the overflowing outlines come in the
// middle of the scan, not first.
inline void draw_blocks_and_combs(uint8_t* bm) {
    using namespace glyph_fixtures;
    clear(bm);
    for (int row : {2, 100, 200})
        for (int x = 0; x < 250; x += 8) fill_block(bm, x, row, 4, 4);
    for (int top : {30, 130}) {
        fill_block(bm, 0, top + 40, 127, 3);
        for (int t = 0; t < 64; ++t) fill_block(bm, 2 * t, top, 1, 40);
    }
}

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"busy_glyph", glyph_fixtures::draw_busy_glyph},
        {"noise_10", [](uint8_t* bm) { glyph_fixtures::draw_noise(bm, 11, 10); }},
        {"noise_30", [](uint8_t* bm) { glyph_fixtures::draw_noise(bm, 12, 30); }},
        {"noise_50", [](uint8_t* bm) { glyph_fixtures::draw_noise(bm, 13, 50); }},
        {"noise_70", [](uint8_t* bm) { glyph_fixtures::draw_noise(bm, 14, 70); }},
        {"noise_45_square_80", [](uint8_t* bm) { glyph_fixtures::draw_noise(bm, 15, 45, 80); }},
        {"comb_overflow", [](uint8_t* bm) { glyph_fixtures::draw_comb(bm); }},
        {"blocks_and_combs", draw_blocks_and_combs},
        {"edge_shapes", draw_edge_shapes},
        {"full_grid", draw_full_grid},
    };
    return all;
}

inline Bytes work_bytes() {
    return Bytes(contours.work_contour, contours.work_contour + contours.work_len);
}
inline Bytes bitmap_bytes() { return Bytes(glyph.glyph_bitmap, glyph.glyph_bitmap + GLYPH_CELLS); }

struct Outlines {
    std::vector<Bytes> outlines;  // the work contour after each outline (fitted when asked)
    Bytes bitmap;                 // glyph_bitmap at the end
};

// Sets the measuring shortcuts for its lifetime.
struct FastMeasure {
    explicit FastMeasure(bool on) : saved(fast_measure_enabled) { fast_measure_enabled = on; }
    ~FastMeasure() { fast_measure_enabled = saved; }
    bool saved;
};

// trace_outline(0), trace_outline(1), ... each from scratch; fitting with
// every pixel measured by the ring search.
inline Outlines plain_run(bool fit) {
    FastMeasure plain(false);
    Outlines run;
    for (int16_t n = 0; trace_outline(n) != 0; ++n) {
        if (fit) fit_contour(contours);
        run.outlines.push_back(work_bytes());
    }
    run.bitmap = bitmap_bytes();
    return run;
}

// One continuing scan; fitting with the shortcuts.
inline Outlines fast_run(bool fit) {
    FastMeasure fast(true);
    Outlines run;
    OutlineScan scan;
    scan.begin();
    while (scan.next() != 0) {
        if (fit) fit_contour(contours);
        run.outlines.push_back(work_bytes());
    }
    run.bitmap = bitmap_bytes();
    return run;
}

// Counts the chain-overflow diagnostics while it lives.
struct OverflowCount {
    OverflowCount() {
        total = 0;
        set_chain_overflow_report([](long count) { total += count; });
    }
    ~OverflowCount() { set_chain_overflow_report(nullptr); }
    // The diagnostics since the last call.
    long take() {
        const long t = total - taken;
        taken = total;
        return t;
    }
    static inline long total = 0;
    long taken = 0;
};

}  // namespace perf_test
