// Chain-overflow diagnostics come once per outline whichever way the outlines
// are traced, and steps through the traced set (trace_outline_stepping),
// which go on with one scan, leave what trace_outline(n) leaves: the
// outline, every cell of the bitmap and the diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "model/model.h"
#include "fit/fit.h"
#include "perf/perf_fixtures.h"
#include "platform/console.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

using namespace perf_test;

uint64_t bitmap_hash() {
    uint64_t h = 1469598103934665603u;  // FNV-1a
    for (int i = 0; i < GLYPH_CELLS; ++i) h = (h ^ glyph.glyph_bitmap[i]) * 1099511628211u;
    return h;
}

// What trace_outline(n) leaves, for every n of the bitmap.
struct Traced {
    Bytes outline;
    uint64_t bitmap;
    long diagnostics;
};

std::vector<Traced> plain_outlines(OverflowCount& count) {
    std::vector<Traced> all;
    for (int16_t n = 0; trace_outline(n) != 0; ++n)
        all.push_back({work_bytes(), bitmap_hash(), count.take()});
    count.take();
    return all;
}

class Stepping : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { reset_model(); }
    QuietConsole quiet;
};

// Outline by outline, the continuing scan gives the diagnostics
// trace_outline(n) gives, which does not repeat those of the outlines before
// n; the comb fixtures do overflow.
TEST_P(Stepping, DiagnosticsComeOncePerOutline) {
    OverflowCount count;
    GetParam().draw(glyph.glyph_bitmap);
    const std::vector<Traced> plain = plain_outlines(count);
    OutlineScan scan;
    scan.begin();
    size_t n = 0;
    long total = 0;
    for (; scan.next() != 0; ++n) {
        ASSERT_LT(n, plain.size());
        const long d = count.take();
        EXPECT_EQ(d, plain[n].diagnostics) << "outline " << n;
        total += d;
    }
    EXPECT_EQ(n, plain.size());
    if (std::string(GetParam().name).find("comb") != std::string::npos) {
        EXPECT_GT(total, 0);
    }
}

// Forward through the whole set with fits in between, round the wrap, back
// and forward again, as a walk through the set goes: each step leaves what
// trace_outline(n - 1) leaves.
TEST_P(Stepping, StepsThroughTheTracedSetLeaveWhatTraceOutlineLeaves) {
    OverflowCount count;
    GetParam().draw(glyph.glyph_bitmap);
    const std::vector<Traced> plain = plain_outlines(count);
    const int total = int(plain.size());
    ASSERT_GT(total, 0);

    auto steps_state = std::make_unique<TracedSteps>();
    std::vector<int> steps;  // 1-based, as the walk counts them
    for (int k = 1; k <= total; ++k) steps.push_back(k);
    for (int k = 1; k <= 3 && k <= total; ++k) steps.push_back(k);     // round the wrap
    for (int k = std::min(2, total); k >= 1; --k) steps.push_back(k);  // back
    steps.push_back(total);                                            // back round the wrap
    for (int k = 1; k <= 4 && k <= total; ++k) steps.push_back(k);

    for (size_t i = 0; i < steps.size(); ++i) {
        const int k = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i << " to outline " << k);
        const Traced& want = plain[size_t(k - 1)];
        ASSERT_EQ(trace_outline_stepping(*steps_state, int16_t(k - 1)),
                  int16_t(want.outline.size()));
        ASSERT_EQ(work_bytes(), want.outline);
        ASSERT_EQ(bitmap_hash(), want.bitmap);
        ASSERT_EQ(count.take(), want.diagnostics);
        // A fit from the contour menu reads the marks and changes only the
        // work contour.
        if (i % 3 == 0) fit_contour(contours);
    }
}

std::string case_name(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Bitmaps, Stepping, ::testing::ValuesIn(cases()), case_name);

// A new glyph between two steps: the next step starts the scan again on it.
TEST(SteppingAfterChange, NewBitmapStartsTheScanAgain) {
    reset_model();
    auto steps_state = std::make_unique<TracedSteps>();
    OverflowCount count;
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    for (int16_t k = 0; k < 3; ++k) ASSERT_NE(trace_outline_stepping(*steps_state, k), 0);

    // The same ink with a block more, and the same bitmap with one cell of a
    // mark cleared: neither may go on from the old scan.
    struct Change {
        const char* what;
        void (*apply)(uint8_t* bm);
    };
    const Change changes[] = {
        {"a block more", [](uint8_t* bm) { glyph_fixtures::fill_block(bm, 0, 0, 5, 5); }},
        {"a mark cleared",
         [](uint8_t* bm) {
             for (int i = 0; i < GLYPH_CELLS; ++i)
                 if (bm[i] == CELL_TRACED) {
                     bm[i] = CELL_INK;
                     return;
                 }
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
        for (int16_t k = 0; k < 3; ++k) ASSERT_NE(trace_outline_stepping(*steps_state, k), 0);
        c.apply(glyph.glyph_bitmap);
        const Bytes changed = bitmap_bytes();
        std::memcpy(glyph.glyph_bitmap, changed.data(), GLYPH_CELLS);
        ASSERT_NE(trace_outline(3), 0);
        const Bytes want_outline = work_bytes(), want_bitmap = bitmap_bytes();

        std::memcpy(glyph.glyph_bitmap, changed.data(), GLYPH_CELLS);
        ASSERT_NE(trace_outline_stepping(*steps_state, 3), 0);
        EXPECT_EQ(work_bytes(), want_outline);
        EXPECT_TRUE(bitmap_bytes() == want_bitmap);
    }
}

}  // namespace
