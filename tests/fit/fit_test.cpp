// Curve fitting against hand-made traced boundaries: the trial thresholds,
// the point minimums, the nudge rules and the passes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "fit/fit.h"
#include "fit/fit_fixtures.h"
#include "model/model.h"
#include "render/contour.h"
#include "render/raster.h"

namespace {

void paint_column(int x) {
    for (int y = 0; y < GRID_SIZE; ++y) glyph_cell(x, y) = CELL_TRACED;
}
void paint_row(int y) {
    for (int x = 0; x < GRID_SIZE; ++x) glyph_cell(x, y) = CELL_TRACED;
}

bool any_fit_mark() {
    for (const control_point& p : work())
        if (p.kind & KIND_FIT_MARK) return true;
    return false;
}

// The trials and measures on the work contour, its length kept up.
ContourView work_view() { return {contours.work_contour, contours.work_len}; }
int32_t measure_work(int16_t from, int16_t to) { return measure_window(work_view(), from, to); }
FitTrial kind_change(int16_t p, int32_t cost) {
    ContourView w = work_view();
    return try_kind_change(w, p, cost);
}
FitTrial removal(int16_t p, int32_t cost) {
    ContourView w = work_view();
    const FitTrial t = try_removal(w, p, cost);
    contours.work_len = w.len;
    return t;
}
FitTrial nudge(int16_t p, int32_t cost) {
    ContourView w = work_view();
    return try_nudge(w, p, cost);
}

int32_t window_of(int16_t p) { return measure_work(int16_t(p - 6), int16_t(p + 9)); }

class FitTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_model(); }
};

// An irregular hexagon traced as a rounded outline; the fitted points sit on
// it with mixed kinds.
const std::vector<control_point> hexagon = {
    {SEG_SMOOTH_BOTH, 60, 50},   {SEG_SMOOTH_BOTH, 150, 40}, {SEG_LINE, 200, 110},
    {SEG_SMOOTH_BOTH, 170, 190}, {SEG_LINE, 80, 200},        {SEG_SMOOTH_BOTH, 40, 120},
};

// Each trial stands only below its threshold: a curve at most 5 above the
// old cost, a line at least 7 below it, a removal at most 7 above it.
TEST_F(FitTest, TrialThresholds) {
    paint_boundary(hexagon);
    std::vector<control_point> start = hexagon;
    start[1].kind = SEG_LINE;  // line point at offset 3
    set_work(start);

    auto cost_with_kind = [](int16_t p, uint8_t kind) {
        uint8_t& k = contours.work_contour[p];
        const uint8_t old = k;
        k = kind;
        const int32_t c = window_of(p);
        k = old;
        return c;
    };
    const int32_t curve = cost_with_kind(3, SEG_SMOOTH_BOTH);
    const int32_t line = cost_with_kind(9, SEG_LINE);  // curve point at offset 9
    ASSERT_GT(line, 10);

    struct Case {
        const char* name;
        int16_t p;
        int32_t cost;
        bool accepted;
        uint8_t kind_after;
    };
    const Case cases[] = {
        {"line to curve at +5", 3, curve - 5, true, SEG_SMOOTH_BOTH},
        {"line to curve at +6", 3, curve - 6, false, SEG_LINE},
        {"curve to line at -7", 9, line + 7, true, SEG_LINE},
        {"curve to line at -6", 9, line + 6, false, SEG_SMOOTH_BOTH},
    };
    for (const Case& c : cases) {
        set_work(start);
        const FitTrial t = kind_change(c.p, c.cost);
        EXPECT_EQ(t.accepted, c.accepted) << c.name;
        EXPECT_EQ(t.cost, c.accepted ? (c.p == 3 ? curve : line) : c.cost) << c.name;
        EXPECT_EQ(contours.work_contour[c.p], c.kind_after) << c.name;
        EXPECT_EQ(contours.work_len, 18) << c.name;
    }

    // Removal of the point at offset 6.
    set_work(start);
    std::vector<control_point> without = start;
    without.erase(without.begin() + 2);
    set_work(without);
    const int32_t removed = measure_work(0, 12);
    for (int32_t margin : {7, 8}) {
        set_work(start);
        const FitTrial t = removal(6, removed - margin);
        EXPECT_EQ(t.accepted, margin == 7) << margin;
        EXPECT_EQ(work(), margin == 7 ? without : start) << margin;
        EXPECT_EQ(t.cost, margin == 7 ? removed : removed - margin);
    }
}

// Only lines and double-smooth curves are tried; the old kind byte, mark
// included, comes back on refusal.
TEST_F(FitTest, KindTrialLeavesOneSidedCurvesAlone) {
    paint_boundary(hexagon);
    for (uint8_t kind : {SEG_SMOOTH_FORWARD, SEG_SMOOTH_BACKWARD}) {
        std::vector<control_point> pts = hexagon;
        pts[2].kind = kind;
        set_work(pts);
        const FitTrial t = kind_change(6, INT32_MAX / 2);
        EXPECT_FALSE(t.accepted);
        EXPECT_EQ(contours.work_contour[6], kind);
    }
    std::vector<control_point> pts = hexagon;
    pts[2].kind = SEG_LINE | KIND_FIT_MARK;
    set_work(pts);
    EXPECT_FALSE(kind_change(6, -1000).accepted);
    EXPECT_EQ(contours.work_contour[6], SEG_LINE | KIND_FIT_MARK);
}

// Fitting never changes a one-sided curve's kind, even where a line or a
// double-smooth curve would lie on the boundary.
TEST_F(FitTest, OneSidedCurvesKeepTheirKinds) {
    paint_boundary(
        {{SEG_LINE, 40, 40}, {SEG_LINE, 200, 40}, {SEG_LINE, 200, 200}, {SEG_LINE, 40, 200}});
    const std::vector<control_point> five = {
        {SEG_SMOOTH_FORWARD, 40, 40}, {SEG_SMOOTH_BACKWARD, 120, 40}, {SEG_SMOOTH_FORWARD, 200, 40},
        {SEG_LINE, 200, 200},         {SEG_SMOOTH_BACKWARD, 40, 200},
    };
    set_work(five);
    fit_contour(contours);
    const std::vector<control_point> after = work();
    ASSERT_EQ(after.size(), five.size());
    for (size_t i = 0; i < five.size(); ++i) {
        if (five[i].kind != SEG_LINE) {
            EXPECT_EQ(after[i].kind, five[i].kind) << i;
        }
    }
}

// A rectangle boundary with extra points in the middle of its edges: a
// removal costs nothing there, but only contours of six or more points get
// removal trials, and a removal never leaves fewer than five.
TEST_F(FitTest, PointMinimums) {
    paint_boundary(
        {{SEG_LINE, 40, 40}, {SEG_LINE, 200, 40}, {SEG_LINE, 200, 200}, {SEG_LINE, 40, 200}});
    const std::vector<control_point> five = {
        {SEG_LINE, 40, 40},   {SEG_LINE, 120, 40}, {SEG_LINE, 200, 40},
        {SEG_LINE, 200, 200}, {SEG_LINE, 40, 200},
    };
    set_work(five);
    fit_contour(contours);
    EXPECT_EQ(work(), five);

    std::vector<control_point> six = five;
    six.insert(six.begin() + 4, control_point{SEG_LINE, 120, 200});
    set_work(six);
    fit_contour(contours);
    std::vector<control_point> want = six;
    want.erase(want.begin() + 1);
    EXPECT_EQ(work(), want);
    EXPECT_FALSE(any_fit_mark());
}

// Candidates beyond the grid are skipped, never wrapped onto the far side,
// even where the far side is a cheaper boundary.
TEST_F(FitTest, NudgeStaysOnGrid) {
    struct Case {
        bool vertical_edges;
        control_point start;
    };
    const Case cases[] = {
        {true, {SEG_LINE, 0, 120}},
        {true, {SEG_LINE, 255, 120}},
        {false, {SEG_LINE, 120, 0}},
        {false, {SEG_LINE, 120, 255}},
    };
    for (const Case& c : cases) {
        reset_model();
        std::vector<control_point> pts;
        if (c.vertical_edges) {
            paint_column(0);
            paint_column(255);
            const uint8_t far = c.start.x == 0 ? 255 : 0;
            pts = {{SEG_LINE, far, 40},  {SEG_LINE, far, 80},  c.start,
                   {SEG_LINE, far, 160}, {SEG_LINE, far, 200}, {SEG_LINE, far, 240}};
        } else {
            paint_row(0);
            paint_row(255);
            const uint8_t far = c.start.y == 0 ? 255 : 0;
            pts = {{SEG_LINE, 40, far},  {SEG_LINE, 80, far},  c.start,
                   {SEG_LINE, 160, far}, {SEG_LINE, 200, far}, {SEG_LINE, 240, far}};
        }
        set_work(pts);
        nudge(6, window_of(6));
        const control_point p = work()[2];
        EXPECT_LE(std::abs(p.x - c.start.x), 1) << int(c.start.x) << "," << int(c.start.y);
        EXPECT_LE(std::abs(p.y - c.start.y), 1) << int(c.start.x) << "," << int(c.start.y);
    }
}

// A cheaper position two cells from the boundary does not count: the point
// must land on a boundary cell or next to one.
TEST_F(FitTest, NudgeNeedsBoundaryWithinOneCell) {
    paint_row(100);
    for (int x = 97; x <= 103; ++x) glyph_cell(x, 100) = 0;
    const std::vector<control_point> pts = {
        {SEG_LINE, 40, 100},  {SEG_LINE, 70, 100},  {SEG_LINE, 100, 103},
        {SEG_LINE, 130, 100}, {SEG_LINE, 160, 100}, {SEG_LINE, 100, 180},
    };
    set_work(pts);
    const int32_t cost = window_of(6);
    contours.work_contour[8] = 101;
    ASSERT_LT(window_of(6), cost);  // closer to the row is cheaper
    set_work(pts);
    EXPECT_FALSE(nudge(6, cost).accepted);
    EXPECT_EQ(work(), pts);

    // With the gap closed it moves, onto the boundary.
    paint_row(100);
    const FitTrial t = nudge(6, cost);
    EXPECT_TRUE(t.accepted);
    EXPECT_LT(t.cost, cost);
    const control_point p = work()[2];
    EXPECT_LE(edge_distance(p.x, p.y), 1);
    EXPECT_EQ(t.cost, window_of(6));
}

// On a bitmap that is boundary everywhere every position costs 0, so the
// first candidate in the order a = 0..7, b = 0..8 that lies on the grid wins;
// and a cost that is already 0 cannot drop.
TEST_F(FitTest, NudgeTieOrder) {
    std::memset(glyph.glyph_bitmap, CELL_TRACED, sizeof glyph.glyph_bitmap);
    struct Case {
        uint8_t x, y, want_x, want_y;
    };
    const Case cases[] = {
        {50, 50, 50, 48}, {50, 1, 49, 0}, {50, 0, 49, 0}, {255, 0, 254, 0}, {0, 50, 0, 48}};
    for (const Case& c : cases) {
        set_work({{SEG_LINE, 10, 10},
                  {SEG_LINE, 200, 10},
                  {SEG_LINE, c.x, c.y},
                  {SEG_LINE, 200, 200},
                  {SEG_LINE, 10, 200},
                  {SEG_LINE, 5, 100}});
        EXPECT_FALSE(nudge(6, 0).accepted);
        const FitTrial t = nudge(6, 1);
        EXPECT_TRUE(t.accepted);
        EXPECT_EQ(t.cost, 0);
        EXPECT_EQ(contours.work_contour[7], c.want_x) << int(c.x) << "," << int(c.y);
        EXPECT_EQ(contours.work_contour[8], c.want_y) << int(c.x) << "," << int(c.y);
    }
}

TEST_F(FitTest, MarkAroundWrapsAtTheEnd) {
    set_work({{0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 4}, {0, 5, 5}});
    ContourView w = work_view();
    mark_around(w, 15);  // where the removed sixth point stood
    const std::vector<uint8_t> want = {KIND_FIT_MARK, KIND_FIT_MARK, 0, 0, KIND_FIT_MARK};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(work()[i].kind, want[i]) << i;
}

// The octagon painted as boundary, entered with one point as a line: the
// curve comes back at cost 0, which counts as a change, so a second pass
// visits the points it marked and no mark is left behind.
TEST_F(FitTest, ZeroCostChangeRunsAnotherPass) {
    const std::vector<control_point> octagon(default_contour, default_contour + 8);
    paint_boundary(octagon);
    std::vector<control_point> start = octagon;
    start[0].kind = SEG_LINE;
    set_work(start);
    ASSERT_GT(window_of(0), 0);
    fit_contour(contours);
    EXPECT_EQ(work(), octagon);
    EXPECT_FALSE(any_fit_mark());
}

// Fitting the traced hexagon from a perturbed start: the result stays
// closed on the grid with at least five points and no marks.
TEST_F(FitTest, FitsPerturbedContour) {
    paint_boundary(hexagon);
    std::vector<control_point> start;
    for (const control_point& p : hexagon) {
        start.push_back({SEG_LINE, uint8_t(p.x + 1), uint8_t(p.y - 1)});
        start.push_back({SEG_LINE, uint8_t(p.x + 5), uint8_t(p.y + 3)});
    }
    set_work(start);
    int32_t before = measure_work(0, contours.work_len);
    fit_contour(contours);
    EXPECT_FALSE(any_fit_mark());
    EXPECT_GE(contours.work_len, 15);
    EXPECT_LE(contours.work_len, int(start.size() * 3));
    EXPECT_LT(measure_work(0, contours.work_len), before);
}

TEST_F(FitTest, EmptyContourStaysEmpty) {
    contours.work_len = 0;
    fit_contour(contours);
    EXPECT_EQ(contours.work_len, 0);
}

// Without any traced cell every pixel costs 100 and windows run far past
// 16 bits; the sums still compare: fewer pixels always win, so the octagon
// loses points down to five and keeps no curve that a line undercuts.
TEST_F(FitTest, NoBoundaryCells) {
    fit_contour(contours);
    EXPECT_EQ(contours.work_len, 15);
    EXPECT_FALSE(any_fit_mark());
    for (int16_t p = 0; p < contours.work_len; p = int16_t(p + 3)) EXPECT_EQ(window_of(p) % 100, 0);
    EXPECT_GT(measure_work(0, 15), 32767);
}

}  // namespace
