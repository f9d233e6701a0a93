// Contour drawing: the segment of each kind with its guide point, the
// ranges, the colours and the cyclic neighbours.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "model/model.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/pixel_log.h"

namespace {

void set_work(const std::vector<control_point>& pts) {
    std::memcpy(contours.work_contour, pts.data(), pts.size() * 3);
    contours.work_len = int16_t(pts.size() * 3);
}

std::vector<Pixel> contour_pixels(int16_t mode, int16_t from, int16_t to) {
    PixelLog log;
    draw_contour(mode, from, to);
    return log.take();
}

Point16 scaled(int x, int y, int m) { return Point16{int16_t(x * m), int16_t(y * m)}; }

// Five points, one of every kind; the guide points of the two quadratics
// are worked out from the neighbours by hand.
const std::vector<control_point> mixed = {
    {SEG_SMOOTH_BOTH, 40, 40},  {SEG_SMOOTH_FORWARD, 80, 40}, {SEG_SMOOTH_BACKWARD, 102, 83},
    {SEG_SMOOTH_BOTH, 80, 120}, {SEG_LINE, 40, 102},
};

// The segment that starts at point i of `mixed`, drawn directly; m is the
// unit factor (2 in the screen modes).
void mixed_segment(int i, int m, int16_t mode) {
    switch (i) {
        case 0:
            draw_cubic_segment(scaled(40, 102, m), scaled(40, 40, m), scaled(80, 40, m),
                               scaled(102, 83, m), mode);
            break;
        // After a cubic: guide (80, 40) + (q(40 - 102), q(40 - 83)) = (80 - 15, 40 - 11).
        case 1:
            draw_quadratic_segment(scaled(65, 29, m), scaled(80, 40, m), scaled(102, 83, m),
                                   SEG_SMOOTH_FORWARD, mode);
            break;
        // Before a cubic: guide (80, 120) + (q(40 - 102), q(102 - 83)) = (80 - 15, 120 + 5).
        case 2:
            draw_quadratic_segment(scaled(65, 125, m), scaled(80, 120, m), scaled(102, 83, m),
                                   SEG_SMOOTH_BACKWARD, mode);
            break;
        case 3:
            draw_cubic_segment(scaled(102, 83, m), scaled(80, 120, m), scaled(40, 102, m),
                               scaled(40, 40, m), mode);
            break;
        case 4:
            draw_line_segment(int16_t(40 * m), int16_t(102 * m), int16_t(40 * m), int16_t(40 * m),
                              mode);
            break;
    }
}

std::vector<Pixel> logged(const std::function<void()>& draw) {
    PixelLog log;
    draw();
    return log.take();
}

class ContourTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_model(); }
};

TEST_F(ContourTest, EachKindDrawsItsCurve) {
    set_work(mixed);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(contour_pixels(MODE_MEASURE, int16_t(3 * i), int16_t(3 * i + 3)),
                  logged([&] { mixed_segment(i, 1, MODE_MEASURE); }))
            << "segment " << i;
    }
}

// Without a cubic next to them the quadratics take the neighbour itself as
// guide point.
TEST_F(ContourTest, QuadraticGuideWithoutCubicNeighbour) {
    std::vector<control_point> pts = mixed;
    pts[0].kind = SEG_LINE;
    pts[3].kind = SEG_LINE;
    set_work(pts);
    EXPECT_EQ(
        contour_pixels(MODE_MEASURE, 3, 6), logged([] {
            draw_quadratic_segment({40, 40}, {80, 40}, {102, 83}, SEG_SMOOTH_FORWARD, MODE_MEASURE);
        }));
    EXPECT_EQ(contour_pixels(MODE_MEASURE, 6, 9), logged([] {
                  draw_quadratic_segment({40, 102}, {80, 120}, {102, 83}, SEG_SMOOTH_BACKWARD,
                                         MODE_MEASURE);
              }));
}

// Screen modes double the grid coordinates after the guide point is formed,
// and the marks follow each segment in the point's kind colour.
TEST_F(ContourTest, ScreenModeColoursAndMarks) {
    struct Case {
        int16_t source, mode, line_colour;
    };
    const Case cases[] = {{SRC_LIBRARY, 2, COLOUR_LIBRARY},
                          {SRC_TRACED, 2, COLOUR_TRACED},
                          {SRC_LIBRARY, 0, 0},
                          {SRC_TRACED, 9, 9}};
    set_work(mixed);
    for (const Case& c : cases) {
        library.contour_source = c.source;
        std::vector<Pixel> want;
        for (int i = 0; i < 5; ++i) {
            auto seg = logged([&] { mixed_segment(i, 2, c.line_colour); });
            const control_point& p = mixed[i];
            auto mark =
                logged([&] { draw_point_mark(p.x, p.y, c.mode == 0 ? 0 : int16_t(p.kind + 1)); });
            want.insert(want.end(), seg.begin(), seg.end());
            want.insert(want.end(), mark.begin(), mark.end());
        }
        EXPECT_EQ(contour_pixels(c.mode, 0, 15), want)
            << "source " << c.source << " mode " << c.mode;
    }
}

TEST_F(ContourTest, NegativeModesDrawNoMarks) {
    set_work({{SEG_LINE, 10, 10}});
    EXPECT_TRUE(contour_pixels(MODE_MEASURE, 0, 3).empty());
    EXPECT_TRUE(contour_pixels(MODE_THUMBNAIL, 0, 3).empty());
}

TEST_F(ContourTest, OnePointDrawsOnlyItsMark) {
    for (uint8_t kind : {SEG_LINE, SEG_SMOOTH_FORWARD, SEG_SMOOTH_BACKWARD, SEG_SMOOTH_BOTH}) {
        set_work({{kind, 50, 60}});
        library.contour_source = SRC_TRACED;
        EXPECT_EQ(contour_pixels(2, 0, 3),
                  logged([&] { draw_point_mark(50, 60, int16_t(kind + 1)); }))
            << "kind " << int(kind);
    }
}

TEST_F(ContourTest, TwoLinePointsDrawThereAndBack) {
    set_work({{SEG_LINE, 10, 10}, {SEG_LINE, 20, 14}});
    EXPECT_EQ(contour_pixels(MODE_MEASURE, 0, 6), logged([] {
                  draw_line_segment(10, 10, 20, 14, MODE_MEASURE);
                  draw_line_segment(20, 14, 10, 10, MODE_MEASURE);
              }));
}

// Ranges on contours of straight segments: which segments, in which order.
TEST_F(ContourTest, Ranges) {
    const std::vector<control_point> square5 = {
        {SEG_LINE, 10, 10}, {SEG_LINE, 50, 10}, {SEG_LINE, 70, 30},
        {SEG_LINE, 50, 50}, {SEG_LINE, 10, 50},
    };
    struct Case {
        size_t points;
        int16_t from, to;
        std::vector<int> segments;  // starting points, in drawing order
    };
    const Case cases[] = {
        {5, -6, 6, {3, 4, 0, 1}},  // the last two points, then the first two
        {3, -6, 6, {0, 1, 2}},     // longer than the contour: whole, once, from 0
        {4, -3, 9, {3, 0, 1, 2}},  // p = 3 on four points: two points before p first
        {4, -9, 9, {0, 1, 2, 3}},  // longer again
        {5, 9, 21, {3, 4, 0, 1}},  // past the end wraps around
        {5, 6, 6, {}},
        {5, 12, 15, {4}},
    };
    for (const Case& c : cases) {
        std::vector<control_point> pts(square5.begin(), square5.begin() + c.points);
        set_work(pts);
        std::vector<Pixel> want = logged([&] {
            for (int s : c.segments) {
                const control_point& a = pts[s];
                const control_point& b = pts[(s + 1) % pts.size()];
                draw_line_segment(a.x, a.y, b.x, b.y, MODE_MEASURE);
            }
        });
        EXPECT_EQ(contour_pixels(MODE_MEASURE, c.from, c.to), want)
            << c.points << " points, " << c.from << " to " << c.to;
    }
}

// After a restore the work contour lives in buffer B; its first segment must
// take the true last point as predecessor, not whatever buffer A holds.
TEST_F(ContourTest, WorkContourInOtherBuffer) {
    contours.work_contour = contours.buffer_b + CONTOUR_LEAD_IN;
    contours.undo_contour = contours.buffer_a + CONTOUR_LEAD_IN;
    set_work(mixed);
    contours.undo_len = 24;  // buffer A still holds the octagon
    EXPECT_EQ(contour_pixels(MODE_MEASURE, 0, 3),
              logged([] { mixed_segment(0, 1, MODE_MEASURE); }));
    EXPECT_EQ(contour_pixels(MODE_MEASURE, 12, 15),
              logged([] { mixed_segment(4, 1, MODE_MEASURE); }));
    EXPECT_EQ(std::memcmp(contours.undo_contour, default_contour, 24), 0);
}

// Fitting marks ride in the kind byte; the segment reads only its kind bits.
TEST_F(ContourTest, FitMarkDoesNotChangeSegments) {
    std::vector<control_point> pts = mixed;
    set_work(pts);
    const auto plain = contour_pixels(MODE_MEASURE, 0, 15);
    for (auto& p : pts) p.kind |= KIND_FIT_MARK;
    set_work(pts);
    EXPECT_EQ(contour_pixels(MODE_MEASURE, 0, 15), plain);
}

// The segment of point s reads the kinds of points s - 1 to s + 1 and the
// positions of s - 1 to s + 2: a kind change at k leaves every segment but
// those of k - 1 to k + 1 as it was, a move of k all but those of k - 2 to
// k + 1.
TEST_F(ContourTest, WhichSegmentsAPointShapes) {
    const std::vector<control_point> base = {
        {SEG_SMOOTH_BOTH, 40, 40},    {SEG_SMOOTH_FORWARD, 80, 30}, {SEG_SMOOTH_BACKWARD, 120, 60},
        {SEG_SMOOTH_BOTH, 130, 120},  {SEG_LINE, 90, 150},          {SEG_SMOOTH_BOTH, 50, 130},
        {SEG_SMOOTH_FORWARD, 30, 90},
    };
    const int n = int(base.size());
    auto segments = [&](const std::vector<control_point>& pts) {
        set_work(pts);
        std::vector<std::vector<Pixel>> segs;
        for (int s = 0; s < n; ++s)
            segs.push_back(contour_pixels(MODE_MEASURE, int16_t(3 * s), int16_t(3 * s + 3)));
        return segs;
    };
    const auto before = segments(base);
    auto affected = [&](int s, int k, int lo, int hi) {
        for (int d = lo; d <= hi; ++d)
            if ((k + d + n) % n == s) return true;
        return false;
    };
    for (int k = 0; k < n; ++k) {
        for (uint8_t kind = 0; kind < 4; ++kind) {
            std::vector<control_point> pts = base;
            pts[k].kind = kind;
            const auto after = segments(pts);
            for (int s = 0; s < n; ++s) {
                if (!affected(s, k, -1, 1)) {
                    EXPECT_EQ(after[s], before[s]) << "kind of " << k << " -> segment " << s;
                }
            }
        }
        std::vector<control_point> moved = base;
        moved[k].x = uint8_t(moved[k].x + 9);
        moved[k].y = uint8_t(moved[k].y - 7);
        const auto after = segments(moved);
        for (int s = 0; s < n; ++s) {
            if (!affected(s, k, -2, 1)) {
                EXPECT_EQ(after[s], before[s]) << "move of " << k << " -> segment " << s;
            }
            if (s == k) {
                EXPECT_NE(after[s], before[s]) << "move of " << k;
            }
        }
    }
}

// A contour too long for its buffer's room is not drawn: the cyclic copy
// behind it would land in the next buffer.
TEST_F(ContourTest, OverlongContourIsNotDrawn) {
    std::memset(contours.buffer_b, 0xAB, sizeof contours.buffer_b);
    for (int i = 0; i < 990; i += 3) {
        contours.work_contour[i] = SEG_LINE;
        contours.work_contour[i + 1] = uint8_t(i % 200);
        contours.work_contour[i + 2] = 7;
    }
    contours.work_len = 990;
    EXPECT_TRUE(contour_pixels(MODE_MEASURE, 0, 990).empty());
    for (uint8_t b : contours.buffer_b) ASSERT_EQ(b, 0xAB);
    contours.work_len = MAX_CONTOUR_BYTES;
    EXPECT_FALSE(contour_pixels(MODE_MEASURE, 0, 3).empty());
}

}  // namespace
