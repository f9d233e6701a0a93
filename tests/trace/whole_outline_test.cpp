// Whole outlines: every outline traced to its close however long, no
// chain-overflow diagnostic, and the holes a ring one cell thick would lose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "fit/outline_fits.h"
#include "model/model.h"
#include "pipeline/glyph_outlines.h"
#include "support/editor_test.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

using namespace glyph_fixtures;

long overflow_reports = 0;
void count_overflows(long count) { overflow_reports += count; }

class WholeOutline : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_model();
        bm = glyph.glyph_bitmap;
        overflow_reports = 0;
        set_chain_overflow_report(count_overflows);
    }
    void TearDown() override { set_chain_overflow_report(nullptr); }

    // The points of every outline trace_outline(n) gives.
    std::vector<std::vector<control_point>> plain_outlines() {
        std::vector<std::vector<control_point>> all;
        for (int16_t n = 0;; ++n) {
            const int16_t len = trace_outline(n);
            if (len == 0) return all;
            const auto* p = reinterpret_cast<const control_point*>(contours.work_contour);
            all.emplace_back(p, p + len / 3);
        }
    }

    std::vector<std::vector<control_point>> whole_outlines() {
        WholeOutlineScan scan;
        scan.begin();
        std::vector<std::vector<control_point>> all;
        std::vector<control_point> points;
        while (scan.next(points)) all.push_back(points);
        return all;
    }

    uint8_t* bm = nullptr;
};

// Twice the signed area of the polygon through the points.
long twice_area(const std::vector<control_point>& c) {
    long sum = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const control_point& a = c[i];
        const control_point& b = c[(i + 1) % c.size()];
        sum += long(a.x) * b.y - long(b.x) * a.y;
    }
    return sum;
}

// A toothed bar (more corners than the work contour holds) and a comb
// (longer than the chain store): the plain trace cuts both, the whole one
// reaches every tooth on both sides and closes, without a diagnostic.
TEST_F(WholeOutline, LongOutlinesCloseWithEveryTooth) {
    struct Case {
        const char* name;
        void (*draw)(uint8_t*);
        std::vector<std::pair<int, int>> tips;  // cells every outline must pass
    };
    std::vector<Case> cases;
    {
        Case bar{"toothed bar",
                 [](uint8_t* b) {
                     clear(b);
                     fill_block(b, 2, 100, 252, 10);
                     for (int x = 2; x < 252; x += 4) {
                         fill_block(b, x, 95, 2, 5);
                         fill_block(b, x, 110, 2, 5);
                     }
                 },
                 {}};
        for (int x = 2; x < 252; x += 4) {
            bar.tips.push_back({x, 95});
            bar.tips.push_back({x, 114});
        }
        cases.push_back(bar);
        Case comb{"comb", [](uint8_t* b) { draw_comb(b); }, {}};
        for (int t = 0; t < 64; ++t) comb.tips.push_back({2 * t, 30});
        cases.push_back(comb);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw(bm);
        const auto plain = plain_outlines();
        c.draw(bm);
        overflow_reports = 0;
        const auto whole = whole_outlines();
        EXPECT_EQ(overflow_reports, 0);
        ASSERT_EQ(whole.size(), plain.size());
        const std::vector<control_point>& w = whole[0];
        EXPECT_GT(w.size(), plain[0].size());
        for (const auto& [x, y] : c.tips) {
            bool passed = false;
            for (const control_point& p : w) passed = passed || (p.x == x && p.y == y);
            EXPECT_TRUE(passed) << "tooth at " << x << "," << y;
        }
        for (const control_point& p : w) EXPECT_NE(at(bm, p.x, p.y), 0);
        // The ink is on the left of travel: an outer outline turns
        // counter-clockwise on the screen, negative here with y downward.
        EXPECT_LT(twice_area(w), 0);
    }
}

// A hole whose every start cell the outer boundary marks is traced after the
// scan, running the other way; holes the scan does find stay as they are.
TEST_F(WholeOutline, HolesOfThinRingsAreKept) {
    struct Case {
        const char* name;
        void (*draw)(uint8_t*);
        size_t plain, whole;
    } cases[] = {
        {"frame on the grid's edge",
         [](uint8_t* b) {
             fill_block(b, 0, 0, 256, 256);
             fill_block(b, 1, 1, 254, 254, 0);
         },
         1, 2},
        {"ring inside",
         [](uint8_t* b) {
             fill_block(b, 50, 50, 151, 151);
             fill_block(b, 51, 51, 149, 149, 0);
         },
         1, 2},
        {"ring round an island",
         [](uint8_t* b) {
             fill_block(b, 50, 50, 101, 101);
             fill_block(b, 51, 51, 99, 99, 0);
             fill_block(b, 90, 90, 20, 20);
         },
         2, 3},
        {"two holes, a wall between",
         [](uint8_t* b) {
             fill_block(b, 50, 50, 101, 41);
             fill_block(b, 51, 51, 49, 39, 0);
             fill_block(b, 101, 51, 49, 39, 0);
         },
         2, 3},
        {"thick frame",
         [](uint8_t* b) {
             fill_block(b, 0, 0, 256, 256);
             fill_block(b, 3, 3, 250, 250, 0);
         },
         2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(bm);
        c.draw(bm);
        const auto plain = plain_outlines();
        clear(bm);
        c.draw(bm);
        const auto whole = whole_outlines();
        ASSERT_EQ(plain.size(), c.plain);
        ASSERT_EQ(whole.size(), c.whole);
        for (size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(whole[i] == plain[i]) << i;
        for (size_t i = plain.size(); i < whole.size(); ++i) {
            EXPECT_GT(twice_area(whole[i]), 0) << i;
            for (const control_point& p : whole[i]) EXPECT_NE(at(bm, p.x, p.y), 0);
        }
        // Every traced outline appears once: no two start where another does.
        for (size_t i = 0; i < whole.size(); ++i)
            for (size_t j = i + 1; j < whole.size(); ++j) EXPECT_FALSE(whole[i] == whole[j]);
    }
}

// The fit of an outline longer than the work contour holds runs over the
// whole of it: a band with waving edges keeps points for every wave on
// both sides, every point on or next to the ink, the same with worker
// threads as in the plain order.
TEST_F(WholeOutline, LongOutlinesAreFittedWhole) {
    auto draw = [this] {
        clear(bm);
        for (int x = 8; x < 248; ++x)
            for (int y = 0; y < 256; ++y)
                if (y >= 70 + 30 * std::sin(x / 4.0) && y <= 180 + 30 * std::sin(x / 4.0 + 1))
                    put(bm, x, y);
    };
    draw();
    const glyph_contours traced = trace_and_fit_whole_outlines(false, 1);
    ASSERT_EQ(traced.size(), 1u);
    ASSERT_GT(traced[0].size(), size_t(MAX_CONTOUR_POINTS));
    draw();
    const glyph_contours fitted = trace_and_fit_whole_outlines(true, 1);
    draw();
    const glyph_contours threaded = trace_and_fit_whole_outlines(true, 4);
    ASSERT_EQ(fitted.size(), 1u);
    EXPECT_TRUE(fitted == threaded);
    EXPECT_LT(fitted[0].size(), traced[0].size());
    // 240 columns of waves of 8 pi columns: 19 crests and troughs a side.
    EXPECT_GT(fitted[0].size(), 4u * 19u);
    for (const control_point& p : fitted[0]) {
        EXPECT_EQ(p.kind & KIND_FIT_MARK, 0);
        bool near = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                near = near || (p.x + dx >= 0 && p.x + dx < 256 && p.y + dy >= 0 &&
                                p.y + dy < 256 && at(bm, p.x + dx, p.y + dy) != 0);
        EXPECT_TRUE(near) << int(p.x) << "," << int(p.y);
    }
}

}  // namespace
