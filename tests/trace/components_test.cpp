// The run-based labelling of ink and background pieces gives the flood
// fill's labels, cell for cell, on bitmaps whose pieces meet at corners,
// touch the grid's edge, nest and fill everything.
#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"
#include "perf/perf_fixtures.h"
#include "support/glyph_fixtures.h"
#include "trace/components.h"

namespace {

using namespace glyph_fixtures;

TEST(Components, RunsGiveTheFloodFillsLabels) {
    std::vector<uint8_t> bm(GLYPH_CELLS);
    // Held as std::function because the drawings appended below capture a variable, which a plain
    // function pointer could not hold.
    std::vector<std::pair<const char*, std::function<void(uint8_t*)>>> cases = {
        {"empty", [](uint8_t*) {}},
        {"full", [](uint8_t* b) { fill_block(b, 0, 0, 256, 256); }},
        {"busy", [](uint8_t* b) { draw_busy_glyph(b); }},
        {"rings at the edges",
         [](uint8_t* b) {
             draw_ring(b, 0, 128, 40, 30);
             draw_ring(b, 128, 128, 60, 20);
             draw_ring(b, 128, 128, 10, 5);
             fill_block(b, 0, 0, 256, 1);
         }},
        {"diagonal touches",
         [](uint8_t* b) {
             // These cells lie two apart, so they do not touch each other; with i = 126 the next
             // loop puts (129, 127), which meets (128, 128) only at a corner.
             for (int i = 0; i < 256; i += 2) put(b, i, i);
             for (int i = 0; i < 255; i += 3) put(b, 255 - i, i + 1);
         }},
        {"noise 50", [](uint8_t* b) { draw_noise(b, 7, 50); }},
        {"noise 20", [](uint8_t* b) { draw_noise(b, 11, 20); }},
        {"comb", [](uint8_t* b) { draw_comb(b); }},
    };
    // The lambda keeps a reference to c and runs only in the later loop, so the listed cases must
    // outlive this one.
    for (const perf_test::Case& c : perf_test::cases())
        cases.push_back({c.name, [&c](uint8_t* b) { c.draw(b); }});
    for (const auto& [name, draw] : cases) {
        SCOPED_TRACE(name);
        // One bitmap serves all the cases; without this, ink from "full" would remain under the
        // next drawing.
        std::fill(bm.begin(), bm.end(), 0);
        draw(bm.data());
        std::vector<int32_t> ink, paper, plain_ink, plain_paper;
        label_components(bm.data(), ink, paper);
        label_components_plain(bm.data(), plain_ink, plain_paper);
        // Equality is per cell and per number: the same pieces numbered in another order would
        // fail.
        EXPECT_TRUE(ink == plain_ink);
        EXPECT_TRUE(paper == plain_paper);
    }
}

}  // namespace
