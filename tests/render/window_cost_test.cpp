// Fitting's measuring with the shortcuts against the plain measuring of the
// drawn window, on windows of every length fitting could ask for and some it
// does not (the whole contour, more than a contour's length), under limits
// below, at and above the cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "model/model.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/measure_cache.h"
#include "render/window_cost.h"
#include "support/editor_test.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

// The plain cost: every pixel of the drawn window by the ring search.
int32_t plain_cost(int16_t from, int16_t to) {
    fast_measure_enabled = false;
    render_state.fit_cost = 0;
    draw_contour(MODE_MEASURE, from, to);
    fast_measure_enabled = true;
    return render_state.fit_cost;
}

void set_work(const std::vector<uint8_t>& bytes) {
    std::memcpy(contours.work_contour, bytes.data(), bytes.size());
    contours.work_len = int16_t(bytes.size());
}

class WindowCost : public ::testing::Test {
  protected:
    void SetUp() override {
        editor_test::reset_editor_state();
        glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
        // Every outline traced leaves its boundary cells; the work contour
        // is the first, with mixed kinds so every segment kind is measured.
        for (int16_t n = 0; trace_outline(n) != 0; ++n) {}
        ASSERT_NE(trace_outline(0), 0);
        for (int16_t p = 0; p < contours.work_len; p = int16_t(p + 3))
            contours.work_contour[p] = uint8_t((p / 3) % 4);
        outline.assign(contours.work_contour, contours.work_contour + contours.work_len);
        ASSERT_GT(outline.size(), 3u * 12);
    }
    std::vector<uint8_t> outline;
};

TEST_F(WindowCost, MatchesThePlainMeasureBelowTheLimitAndReachesItAbove) {
    const int16_t len = int16_t(outline.size());
    const struct {
        int16_t from, to;
    } windows[] = {
        {-6, 9},
        {0, 15},
        {int16_t(len - 6), int16_t(len + 9)},  // fitting's windows, wrapping
        {6, 18},                               // a removal's shorter one
        {0, 30},
        {int16_t(-3), int16_t(len)},  // longer than fitting asks
        {0, len},
        {-30, int16_t(len + 30)},  // the whole contour, and more
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << w.from << ".." << w.to);
        set_work(outline);
        const int32_t plain = plain_cost(w.from, w.to);
        ASSERT_GT(plain, 0);
        const FastMeasureScope fast;
        for (int32_t limit : {std::numeric_limits<int32_t>::max(), plain + 1}) {
            EXPECT_EQ(
                window_cost_below({contours.work_contour, contours.work_len}, w.from, w.to, limit),
                plain)
                << "limit " << limit;
            // A second time the segment costs come from the cache.
            EXPECT_EQ(
                window_cost_below({contours.work_contour, contours.work_len}, w.from, w.to, limit),
                plain)
                << "limit " << limit;
        }
        for (int32_t limit : {plain, plain / 2, int32_t(1)})
            EXPECT_GE(
                window_cost_below({contours.work_contour, contours.work_len}, w.from, w.to, limit),
                limit)
                << "limit " << limit;
    }
}

// Single segments of every kind between random points anywhere on the grid:
// long chords and sharp bends (pieces longer than the piece table), curves
// that bulge past the grid's edge and off the map, guide points outside it;
// and between points close together, short curves walked through the table.
// Each is measured whole and under random limits.
TEST_F(WindowCost, RandomSegmentsMatchThePlainMeasure) {
    uint32_t seed = 2024;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 1200; ++round) {
        std::vector<uint8_t> bytes;
        // Every other round the points lie close together, as traced
        // outlines have them: short chords whose steps are pieces of the
        // walk's table, some of them by the grid's edges.
        const bool close = round % 2 == 1;
        int cx = int(next(256)), cy = int(next(256));
        for (int k = 0; k < 8; ++k) {
            uint32_t x, y;
            if (close) {
                cx = std::clamp(cx + int(next(25)) - 12, 0, 255);
                cy = std::clamp(cy + int(next(25)) - 12, 0, 255);
                x = uint32_t(cx);
                y = uint32_t(cy);
            } else {
                // Half the points near an edge, where curves leave the map.
                const bool edge = next(2) == 0;
                x = edge ? (next(2) ? next(12) : 255 - next(12)) : next(256);
                y = next(256);
            }
            bytes.push_back(uint8_t(next(4)));
            bytes.push_back(uint8_t(x));
            bytes.push_back(uint8_t(y));
        }
        for (int16_t d = 0; d < int16_t(bytes.size()); d = int16_t(d + 3)) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", segment at " << d);
            set_work(bytes);
            const int32_t plain = plain_cost(d, int16_t(d + 3));
            const FastMeasureScope fast;
            // The limited walk first, while the segment is not in the cache.
            const int32_t limit = int32_t(next(uint32_t(plain) + 2)) + 1;
            const int32_t below = window_cost_below({contours.work_contour, contours.work_len}, d,
                                                    int16_t(d + 3), limit);
            if (plain < limit)
                EXPECT_EQ(below, plain) << "limit " << limit;
            else
                EXPECT_GE(below, limit) << "limit " << limit;
            EXPECT_EQ(window_cost_below({contours.work_contour, contours.work_len}, d,
                                        int16_t(d + 3), std::numeric_limits<int32_t>::max()),
                      plain);
        }
    }
}

// A contour too short for the five segments of a window is measured whole,
// with the point wherever it was placed.
TEST_F(WindowCost, MovedPointOfAShortContourIsMeasuredWhole) {
    for (int points : {4, 5})
        for (int16_t p : {int16_t(0), int16_t(6)}) {
            SCOPED_TRACE(testing::Message() << "point " << p << " of " << points);
            const std::vector<uint8_t> shorter(outline.begin(), outline.begin() + 3 * points);
            std::vector<uint8_t> moved = shorter;
            moved[size_t(p) + 1] = uint8_t(moved[size_t(p) + 1] + 1);
            moved[size_t(p) + 2] = uint8_t(moved[size_t(p) + 2] - 1);
            set_work(moved);
            const int32_t want = plain_cost(int16_t(p - 6), int16_t(p + 9));
            set_work(shorter);
            const FastMeasureScope fast;
            MovedPointWindow window({contours.work_contour, contours.work_len}, p);
            EXPECT_EQ(window.cost_below(moved[size_t(p) + 1], moved[size_t(p) + 2],
                                        std::numeric_limits<int32_t>::max()),
                      want);
            EXPECT_EQ(contours.work_contour[p + 1], moved[size_t(p) + 1]);
            EXPECT_EQ(contours.work_contour[p + 2], moved[size_t(p) + 2]);
        }
}

}  // namespace
