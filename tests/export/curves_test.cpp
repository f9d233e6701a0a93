// The exported curves against the editor's own drawing, and exact values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/curves.h"
#include "fontfile/export_svg.h"
#include "model/model.h"
#include "render/contour.h"
#include "render/curve_walk.h"
#include "render/draw_modes.h"
#include "render/raster.h"

namespace {

using contour = std::vector<control_point>;

std::vector<std::pair<int, int>> drawn;
void record(int16_t x, int16_t y, int16_t) { drawn.emplace_back(x, y); }

// Pixels the editor draws for the segment starting at point i, in MODE_MEASURE (grid units).
std::vector<std::pair<int, int>> editor_pixels(const contour& pts, size_t i) {
    std::memcpy(contours.work_contour, pts.data(), 3 * pts.size());
    contours.work_len = int16_t(3 * pts.size());
    drawn.clear();
    plot_observer = record;
    draw_contour(MODE_MEASURE, int16_t(3 * i), int16_t(3 * i + 3));
    plot_observer = nullptr;
    return drawn;
}

double segment_distance(curve_point p, curve_point a, curve_point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The curve as a polyline of 1,024 pieces, far finer than any deviation
// that matters here.
std::vector<curve_point> polyline(const curve_segment& s) {
    std::vector<curve_point> out;
    for (int k = 0; k <= 1024; ++k) out.push_back(curve_at(s, k / 1024.0));
    return out;
}

double curve_distance(curve_point p, const std::vector<curve_point>& line) {
    double best = 1e9;
    for (size_t k = 1; k < line.size(); ++k)
        best = std::min(best, segment_distance(p, line[k - 1], line[k]));
    return best;
}

contour make(std::initializer_list<std::array<int, 3>> pts) {
    contour c;
    for (auto& p : pts) c.push_back(control_point{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])});
    return c;
}

// Contours of every kind and every fallback.
std::vector<contour> designed_contours() {
    return {
        contour(default_contour, default_contour + 8),
        make({{0, 10, 10}, {0, 200, 30}, {0, 120, 240}}),
        make({{0, 20, 20}, {1, 100, 20}, {0, 160, 120}, {0, 40, 200}}),  // forward after a line
        make({{3, 30, 40},
              {3, 90, 20},
              {1, 170, 60},
              {0, 200, 200},
              {3, 60, 220}}),                              // forward after both
        make({{2, 20, 30}, {0, 140, 50}, {0, 120, 230}}),  // backward before a line
        make({{2, 40, 40},
              {3, 150, 30},
              {3, 230, 130},
              {2, 140, 230},
              {0, 30, 180}}),                                          // backward before both
        make({{1, 0, 0}, {3, 255, 0}, {3, 255, 255}, {2, 0, 255}}),    // guides off the grid
        make({{1, 50, 50}, {1, 50, 50}, {0, 150, 80}, {2, 90, 160}}),  // guide on the smooth end
        make({{3, 20, 200}, {3, 230, 40}}),                            // cubic falls back to lines
        make({{3, 80, 80},
              {3, 80, 80},
              {3, 160, 120},
              {2, 120, 160},
              {1, 120, 160}}),                                           // coinciding points
        make({{1, 5, 128}, {2, 250, 120}, {3, 128, 250}, {1, 130, 8}}),  // long chords
        make({{2, 100, 100}}),                                           // one point
    };
}

std::vector<contour> random_contours() {
    std::vector<contour> out;
    std::mt19937 rng(20261222);
    for (int c = 0; c < 40; ++c) {
        contour pts(3 + rng() % 10);
        for (control_point& p : pts)
            p = control_point{uint8_t(rng() % 4), uint8_t(rng() % 256), uint8_t(rng() % 256)};
        out.push_back(pts);
    }
    return out;
}

// Largest distance from a pixel the editor draws for a segment to the
// exported curve of that segment; fails at the first pixel beyond limit.
double worst_distance(const std::vector<contour>& all, double limit, size_t& pixels) {
    reset_model();
    double worst = 0;
    for (const contour& pts : all) {
        std::vector<curve_segment> curves = contour_curves(pts);
        EXPECT_EQ(curves.size(), pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            std::vector<curve_point> line = polyline(curves[i]);
            for (auto [x, y] : editor_pixels(pts, i)) {
                double d = curve_distance(curve_point{double(x), double(y)}, line);
                worst = std::max(worst, d);
                ++pixels;
                if (d > limit) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") at " << d << " from segment "
                                  << i << " (kind " << int(pts[i].kind) << ") of a " << pts.size()
                                  << "-point contour";
                    return worst;
                }
            }
        }
    }
    return worst;
}

TEST(ExportCurves, EditorPixelsLieWithinOneUnitOfTheExportedCurve) {
    size_t pixels = 0;
    double worst = worst_distance(designed_contours(), 1.0, pixels);
    EXPECT_GT(pixels, 3000u);
    RecordProperty("worst_distance", std::to_string(worst));
}

// On arbitrary contours the drawing's own approximation adds to the
// rounding: a short chord is drawn in two straight pieces even where its
// curve hooks, and such pieces pass up to about 1.2 units from the curve.
TEST(ExportCurves, EditorPixelsOfRandomContoursStayCloseToTheExportedCurve) {
    size_t pixels = 0;
    double worst = worst_distance(random_contours(), 1.25, pixels);
    EXPECT_GT(pixels, 10000u);
    RecordProperty("worst_distance", std::to_string(worst));
}

TEST(ExportCurves, SegmentKindsBecomeLinesQuadraticsAndCubicsWithTheDrawingsControlPoints) {
    // The quadratic of the drawing example: guide (0, 0), smooth end (10, 0), other end (20, 10).
    contour q = make({{0, 0, 0}, {1, 10, 0}, {0, 20, 10}});
    EXPECT_EQ(svg_document({q}, false).find("M0 0 L10 0 Q15 0 20 10 L0 0 Z") != std::string::npos,
              true)
        << svg_document({q}, false);
    // Drawn backwards from its other end: the same curve, in contour order.
    contour b = make({{2, 20, 10}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_NE(svg_document({b}, false).find("M20 10 Q15 0 10 0 L0 0 L20 10 Z"), std::string::npos)
        << svg_document({b}, false);
    // The octagon's first segment: tangents (-32, 96) and (32, 96) scaled to the chord 64.
    std::vector<curve_segment> oct = contour_curves(contour(default_contour, default_contour + 8));
    EXPECT_EQ(oct[0].kind, curve_kind::cubic);
    EXPECT_NEAR(oct[0].c1.x, 64 - 64.0 / 9, 1e-12);
    EXPECT_NEAR(oct[0].c1.y, 96 + 64.0 / 3, 1e-12);
    EXPECT_NEAR(oct[0].c2.x, 64 - 64.0 / 9, 1e-12);
    EXPECT_NEAR(oct[0].c2.y, 160 - 64.0 / 3, 1e-12);
    // After a smooth-both point the guide is the quarter-rounded (Pp - N): (10, 0) + q(-3, -20) = (9, -5).
    std::vector<curve_segment> f = contour_curves(make({{3, 7, 20}, {1, 10, 0}, {0, 10, 40}}));
    EXPECT_EQ(f[1].kind, curve_kind::quadratic);
    EXPECT_DOUBLE_EQ(f[1].c1.x, 10 + 1 * 20.0 / 5);  // (S - G) = (1, 5), |E - S| / 2 = 20, M = 5
    EXPECT_DOUBLE_EQ(f[1].c1.y, 0 + 5 * 20.0 / 5);

    // Fallbacks: guide on the smooth end, cubic with A = P1 or B = P0.
    struct Case {
        const char* what;
        contour pts;
        size_t segment;
    } lines[] = {
        {"forward with Pp = P", make({{0, 10, 10}, {1, 10, 10}, {0, 50, 60}}), 1},
        {"backward with NN = N", make({{2, 10, 10}, {0, 50, 60}, {0, 50, 60}}), 0},
        {"two-point cubic", make({{3, 20, 200}, {3, 230, 40}}), 0},
    };
    for (const Case& c : lines)
        EXPECT_EQ(contour_curves(c.pts)[c.segment].kind, curve_kind::line) << c.what;
}

// The exported one-sided curves are built on the guide point the drawing
// walks with, at every place of the contour (wrapping at both ends), with
// the quarter step's rounding of halves in both directions.
TEST(ExportCurves, OneSidedCurvesTakeTheDrawingsGuidePoint) {
    std::vector<contour> cases = designed_contours();
    for (const contour& c : random_contours()) cases.push_back(c);
    // Smooth-both neighbours 2 and 6 apart: the quarter rounds halves upward.
    cases.push_back(make({{3, 100, 100}, {1, 102, 94}, {2, 160, 140}, {3, 98, 106}}));
    cases.push_back(make({{1, 100, 100}, {3, 94, 98}}));
    int checked = 0;
    for (const contour& pts : cases) {
        const int n = int(pts.size());
        std::memcpy(contours.work_contour, pts.data(), 3 * pts.size());
        contours.work_len = int16_t(3 * n);
        curve_walk::make_cyclic(contours.work_contour, 3 * n);
        const std::vector<curve_segment> curves = contour_curves(pts);
        for (int i = 0; i < n; ++i) {
            const int kind = pts[i].kind & SEG_KIND_MASK;
            if (kind != SEG_SMOOTH_FORWARD && kind != SEG_SMOOTH_BACKWARD) continue;
            SCOPED_TRACE(testing::Message() << "point " << i << " of " << n);
            const Point16 g = curve_walk::segment_guide(contours.work_contour, 3 * i, 1);
            const control_point& a = pts[i];
            const control_point& b = pts[(i + 1) % n];
            const control_point& s = kind == SEG_SMOOTH_FORWARD ? a : b;
            const control_point& e = kind == SEG_SMOOTH_FORWARD ? b : a;
            const int len = std::max(std::abs(s.x - g.x), std::abs(s.y - g.y));
            if (len == 0) {
                EXPECT_EQ(curves[i].kind, curve_kind::line);
                continue;
            }
            const double half = std::max(std::abs(e.x - s.x), std::abs(e.y - s.y)) / 2.0;
            ASSERT_EQ(curves[i].kind, curve_kind::quadratic);
            EXPECT_EQ(curves[i].c1.x, s.x + (s.x - g.x) * half / len);
            EXPECT_EQ(curves[i].c1.y, s.y + (s.y - g.y) * half / len);
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

TEST(ExportCurves, SmoothWhereTheTangentsMeet) {
    // line into forward: exact; forward into line: corner.
    contour q = make({{0, 0, 0}, {1, 10, 0}, {0, 20, 10}});
    std::vector<curve_segment> qc = contour_curves(q);
    EXPECT_TRUE(smooth_at(q, qc, 1));
    EXPECT_FALSE(smooth_at(q, qc, 2));
    EXPECT_FALSE(smooth_at(q, qc, 0));
    // Both into both: the shared tangent N - Pp; every octagon point is smooth.
    contour oct(default_contour, default_contour + 8);
    std::vector<curve_segment> oc = contour_curves(oct);
    for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(smooth_at(oct, oc, i)) << i;
    // Both into forward, joined through the rounded guide point.
    contour bf = make({{3, 30, 40}, {3, 90, 20}, {1, 170, 61}, {0, 200, 200}, {3, 60, 220}});
    EXPECT_TRUE(smooth_at(bf, contour_curves(bf), 2));
    // Both into line: a corner.
    contour bl = make({{3, 30, 40}, {0, 90, 20}, {0, 170, 61}, {3, 60, 220}});
    EXPECT_FALSE(smooth_at(bl, contour_curves(bl), 1));
}

}  // namespace
