// Outlines placed on the ink's edge: their area against the ink they
// enclose, their position on a block's outer edges, caps and holes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/model.h"
#include "pipeline/glyph_outlines.h"
#include "geometry/outline_offset.h"

namespace {

using ink_test = std::function<bool(int x, int y)>;

// Fills glyph_bitmap by the test; returns the number of ink cells.
int paint(const ink_test& ink) {
    reset_model();
    int count = 0;
    for (int x = 0; x < GRID_SIZE; ++x)
        for (int y = 0; y < GRID_SIZE; ++y)
            if (ink(x, y)) {
                glyph.glyph_bitmap[x * GRID_SIZE + y] = CELL_INK;
                ++count;
            }
    return count;
}

double total_area(const std::vector<placed_contour>& contours) {
    double a = 0;
    for (const placed_contour& c : contours) a += placed_area(c);
    return a;
}

int sq(int v) { return v * v; }

struct shape {
    const char* name;
    ink_test ink;
    double tolerance;  // of the area, as a fraction of the ink
};

// The offset is exact for straight runs of cells; on a small round shape
// the tracer's key points cut the bends by chords (about 0.1 unit deep on
// average at radius 20), which the looser bound of the small ring allows.
const shape SHAPES[] = {
    {"block 10x6", [](int x, int y) { return x >= 10 && x < 20 && y >= 30 && y < 36; }, 0.01},
    {"block 120x90", [](int x, int y) { return x >= 60 && x < 180 && y >= 100 && y < 190; }, 0.01},
    {"ring 15..20",
     [](int x, int y) {
         int r = sq(x - 70) + sq(y - 70);
         return r >= sq(15) && r <= sq(20);
     },
     0.025},
    {"ring 40..70",
     [](int x, int y) {
         int r = sq(x - 128) + sq(y - 128);
         return r >= sq(40) && r <= sq(70);
     },
     0.01},
    {"square with a hole",
     [](int x, int y) {
         bool outer = x >= 20 && x < 100 && y >= 20 && y < 100;
         bool hole = x >= 40 && x < 80 && y >= 45 && y < 70;
         return outer && !hole;
     },
     0.01},
    {"band 3 down-right", [](int x, int y) { return x >= 20 && x < 220 && std::abs(y - x) <= 1; },
     0.01},
    {"band 7 up-right",
     [](int x, int y) { return x >= 20 && x < 220 && std::abs(y - (240 - x)) <= 3; }, 0.01},
    {"band 5 at slope 1/2",
     [](int x, int y) { return x >= 10 && x < 240 && std::abs(2 * y - (x + 100)) <= 5; }, 0.01},
    {"band 5 at slope 2",
     [](int x, int y) { return y >= 10 && y < 240 && std::abs(2 * x - (y + 100)) <= 5; }, 0.01},
    {"two blocks and a spike",
     [](int x, int y) {
         bool a = x >= 10 && x < 50 && y >= 10 && y < 50;
         bool b = x >= 100 && x < 140 && y >= 150 && y < 200;
         bool spike = y == 30 && x >= 50 && x < 60;
         return a || b || spike;
     },
     0.01},
};

TEST(InkEdge, AreaMatchesTheInk) {
    for (const shape& s : SHAPES) {
        const int ink = paint(s.ink);
        glyph_contours traced = trace_glyph_outlines(false);
        ASSERT_FALSE(traced.empty()) << s.name;
        double area = total_area(place_glyph(traced, outline_place::ink_edge));
        EXPECT_NEAR(area, ink, s.tolerance * ink) << s.name;
        // The contour through the cells' centres encloses less: half a unit
        // of every edge is missing.
        double centre = total_area(place_glyph(traced, outline_place::centre_line));
        EXPECT_LT(centre, area - 1) << s.name;
    }
}

TEST(InkEdge, FittedOutlinesStayCloseToTheInk) {
    // Fitting rounds the corners of small shapes, so only the larger ones
    // count here; an offset to the wrong side would miss by a unit along the
    // whole perimeter.
    for (const shape& s : SHAPES) {
        const int ink = paint(s.ink);
        if (ink < 500) continue;
        double area = total_area(place_glyph(trace_glyph_outlines(true), outline_place::ink_edge));
        EXPECT_NEAR(area, ink, 0.03 * ink) << s.name;
    }
}

TEST(InkEdge, BlockOutlineLiesOnItsCellsOuterEdges) {
    paint([](int x, int y) { return x >= 10 && x < 20 && y >= 30 && y < 36; });
    std::vector<placed_contour> placed =
        place_glyph(trace_glyph_outlines(false), outline_place::ink_edge);
    ASSERT_EQ(placed.size(), 1u);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const curve_segment& s : placed[0].segments) {
        ASSERT_EQ(s.kind, curve_kind::line);
        const curve_point p = s.from;
        EXPECT_TRUE(p.x == 10 || p.x == 20 || p.y == 30 || p.y == 36) << p.x << "," << p.y;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(x1, 20);
    EXPECT_EQ(y0, 30);
    EXPECT_EQ(y1, 36);
    EXPECT_DOUBLE_EQ(placed_area(placed[0]), 60);
}

TEST(InkEdge, HolesRunTheOtherWay) {
    paint([](int x, int y) {
        return x >= 20 && x < 100 && y >= 20 && y < 100 &&
               !(x >= 40 && x < 80 && y >= 45 && y < 70);
    });
    std::vector<placed_contour> placed =
        place_glyph(trace_glyph_outlines(false), outline_place::ink_edge);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_DOUBLE_EQ(placed_area(placed[0]), 80.0 * 80);
    EXPECT_DOUBLE_EQ(placed_area(placed[1]), -40.0 * 25);
}

TEST(InkEdge, TwoPointOutlineGetsSquareCaps) {
    // A one-cell line traces as two points, out and back again.
    paint([](int x, int y) { return y == 5 && x >= 5 && x < 15; });
    glyph_contours traced = trace_glyph_outlines(false);
    ASSERT_EQ(traced.size(), 1u);
    ASSERT_EQ(traced[0].size(), 2u);
    placed_contour c = place_contour(traced[0], outline_place::ink_edge);
    EXPECT_DOUBLE_EQ(placed_area(c), 10);
    for (const curve_segment& s : c.segments) {
        EXPECT_TRUE(s.from.x == 5 || s.from.x == 15) << s.from.x;
        EXPECT_TRUE(s.from.y == 5 || s.from.y == 6) << s.from.y;
    }
    // Consecutive segments join.
    for (size_t i = 0; i < c.segments.size(); ++i) {
        const curve_segment& next = c.segments[(i + 1) % c.segments.size()];
        EXPECT_EQ(c.segments[i].to.x, next.from.x);
        EXPECT_EQ(c.segments[i].to.y, next.from.y);
    }
}

TEST(InkEdge, CurvesAreOffsetAlongTheirNormals) {
    // A smooth-both closed curve of four points (a rounded diamond): every
    // point of the offset curve lies outside the centre-line curve by half a
    // unit along the nearer axis of its normal, and the smooth flags carry
    // over.
    std::vector<control_point> pts = {{SEG_SMOOTH_BOTH, 100, 60},
                                      {SEG_SMOOTH_BOTH, 60, 100},
                                      {SEG_SMOOTH_BOTH, 100, 140},
                                      {SEG_SMOOTH_BOTH, 140, 100}};
    placed_contour centre = place_contour(pts, outline_place::centre_line);
    placed_contour edge = place_contour(pts, outline_place::ink_edge);
    ASSERT_EQ(edge.segments.size(), centre.segments.size());
    EXPECT_EQ(edge.smooth, centre.smooth);
    for (size_t i = 0; i < edge.segments.size(); ++i)
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
            curve_point p = curve_at(centre.segments[i], t), q = curve_at(edge.segments[i], t);
            // Outward: away from the centre (100.5, 100.5).
            double dx = p.x - 100.5, dy = p.y - 100.5;
            double r = std::hypot(dx, dy), rq = std::hypot(q.x - 100.5, q.y - 100.5);
            double expected = 0.5 * std::max(std::fabs(dx), std::fabs(dy)) / r;
            EXPECT_NEAR(rq - r, expected, 0.1) << i << " " << t;
        }
}

}  // namespace
