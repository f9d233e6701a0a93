// Fitting with the distance map and the reused segment costs gives exactly
// what measuring every pixel by the ring search gives.
#include <gtest/gtest.h>

#include <vector>

#include "fit/fit.h"
#include "fit/fit_fixtures.h"
#include "model/model.h"
#include "render/measure_cache.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

// Traces and fits every outline of several drawn glyphs twice, once with fast_measure_enabled off
// and once with it on, and expects equal contours. The flag, the glyph bitmap and the work contour
// are globals, so the two runs go one after the other, each from a reset model. A guard object
// holds the flag off for the length of one fit.
struct PlainMeasure {
    PlainMeasure() { fast_measure_enabled = false; }
    // Sets true rather than the earlier value, so an inner guard ending would switch the flag back
    // on under an outer one.
    ~PlainMeasure() { fast_measure_enabled = true; }
};

// Each traced outline fitted; with mixed, some points first become one-sided
// curves, whose segments read a neighbour's kind.
std::vector<std::vector<control_point>> fit_each_outline(bool plain, bool mixed) {
    std::vector<std::vector<control_point>> out;
    for (int16_t n = 0; trace_outline(n) != 0; ++n) {
        if (mixed) {
            for (int16_t p = 0; p < contours.work_len; p = int16_t(p + 3)) {
                const int i = p / 3;
                // The first test wins: points 0 to 5 become forward, backward, line, forward,
                // line, backward, and point 9, which meets both tests, becomes forward.
                contours.work_contour[p] = i % 3 == 0   ? SEG_SMOOTH_FORWARD
                                           : i % 4 == 1 ? SEG_SMOOTH_BACKWARD
                                                        : SEG_LINE;
            }
        }
        if (plain) {
            PlainMeasure p;
            fit_contour(contours);
        } else {
            fit_contour(contours);
        }
        // Copied now because the next trace reuses the work contour.
        out.push_back(work());
    }
    return out;
}

TEST(FastMeasure, SameFitAsRingSearch) {
    struct Case {
        const char* name;
        void (*draw)(uint8_t*);
    };
    const Case cases[] = {
        {"busy glyph", glyph_fixtures::draw_busy_glyph},
        {"noise", [](uint8_t* bm) { glyph_fixtures::draw_noise(bm, 7, 45, 90); }},
        {"strokes at the grid's edges",
         [](uint8_t* bm) {
             glyph_fixtures::clear(bm);
             glyph_fixtures::draw_stroke(bm, 0, 0, 255, 40, 6);
             glyph_fixtures::draw_curve(bm, 0, 255, 128, 100, 255, 255, 5);
             glyph_fixtures::draw_ring(bm, 250, 128, 30, 20);
         }},
    };
    for (const Case& c : cases) {
        for (bool mixed : {false, true}) {
            reset_model();
            c.draw(glyph.glyph_bitmap);
            const auto plain = fit_each_outline(true, mixed);
            reset_model();
            c.draw(glyph.glyph_bitmap);
            const auto fast = fit_each_outline(false, mixed);
            // Two empty results would compare equal and prove nothing.
            ASSERT_FALSE(plain.empty()) << c.name;
            EXPECT_EQ(fast, plain) << c.name << (mixed ? ", mixed kinds" : "");
        }
    }
}

}  // namespace
