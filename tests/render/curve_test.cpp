// The quadratic and cubic segment curves: pieces, step counts, degenerate
// input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/pixel_log.h"
#include "render/small_division.h"

namespace {

class CurveTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_model(); }
};

std::vector<Pixel> quadratic_pixels(Point16 g, Point16 s, Point16 e, int kind,
                                    int16_t mode = MODE_MEASURE) {
    PixelLog log;
    draw_quadratic_segment(g, s, e, kind, mode);
    return log.take();
}

std::vector<Pixel> cubic_pixels(Point16 a, Point16 p0, Point16 p1, Point16 b,
                                int16_t mode = MODE_MEASURE) {
    PixelLog log;
    draw_cubic_segment(a, p0, p1, b, mode);
    return log.take();
}

// Pieces of a walk: each piece's end pixel is plotted again as the next
// piece's start, and a single line never repeats a pixel right away.
int count_pieces(const std::vector<Pixel>& px) {
    if (px.empty()) return 0;
    int pieces = 1;
    for (size_t i = 1; i < px.size(); ++i)
        if (px[i] == px[i - 1]) ++pieces;
    return pieces;
}

TEST_F(CurveTest, PinnedPieceLists) {
    struct Case {
        const char* name;
        std::vector<Pixel> got;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"quadratic forward",
         quadratic_pixels({0, 0}, {10, 0}, {20, 10}, SEG_SMOOTH_FORWARD),
         {{10, 0, 15, 3}, {15, 3, 20, 10}}},
        {"quadratic backward",
         quadratic_pixels({0, 0}, {10, 0}, {20, 10}, SEG_SMOOTH_BACKWARD),
         {{20, 10, 15, 3}, {15, 3, 10, 0}}},
        {"quadratic without tangent",
         quadratic_pixels({5, 5}, {5, 5}, {20, 10}, SEG_SMOOTH_FORWARD),
         {{5, 5, 20, 10}}},
        {"quadratic without tangent, backward",
         quadratic_pixels({5, 5}, {5, 5}, {20, 10}, SEG_SMOOTH_BACKWARD),
         {{20, 10, 5, 5}}},
        {"cubic",
         cubic_pixels({0, 0}, {10, 0}, {20, 10}, {30, 30}),
         {{10, 0, 15, 4}, {15, 4, 20, 10}}},
        {"cubic with A on P1",
         cubic_pixels({20, 10}, {10, 0}, {20, 10}, {30, 30}),
         {{10, 0, 20, 10}}},
        {"cubic with B on P0", cubic_pixels({0, 0}, {10, 0}, {20, 10}, {10, 0}), {{10, 0, 20, 10}}},
        // Straight: 5.5 units a step, the first step carrying the half unit
        // the fraction accumulators start with.
        {"straight cubic along x",
         cubic_pixels({-11, 0}, {0, 0}, {11, 0}, {22, 0}),
         {{0, 0, 6, 0}, {6, 0, 11, 0}}},
        {"straight cubic along y",
         cubic_pixels({0, -11}, {0, 0}, {0, 11}, {0, 22}),
         {{0, 0, 0, 6}, {0, 6, 0, 11}}},
        // Tangent (-3, -1) scaled to the chord 8: y rounds -682.67 to -683.
        {"quadratic turning back",
         quadratic_pixels({3, 1}, {0, 0}, {0, 8}, SEG_SMOOTH_FORWARD),
         {{0, 0, -2, 1}, {-2, 1, 0, 8}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, pieces_pixels(c.pieces, MODE_MEASURE)) << c.name;
}

TEST_F(CurveTest, CoincidentEndsDrawNothing) {
    EXPECT_TRUE(quadratic_pixels({0, 0}, {9, 9}, {9, 9}, SEG_SMOOTH_FORWARD).empty());
    EXPECT_TRUE(quadratic_pixels({0, 0}, {9, 9}, {9, 9}, SEG_SMOOTH_BACKWARD).empty());
    EXPECT_TRUE(cubic_pixels({0, 0}, {9, 9}, {9, 9}, {20, 3}).empty());
}

// On a straight cubic every piece has length, so the piece count is the step
// count: the smallest power of two, at least 2, not below chord / 4.
TEST_F(CurveTest, StepCountFollowsChord) {
    const int16_t table[][2] = {{4, 2}, {11, 2}, {12, 4}, {19, 4}, {20, 8}, {200, 64}, {510, 128}};
    for (const auto& [chord, steps] : table) {
        const auto px =
            cubic_pixels({int16_t(-chord), 0}, {0, 0}, {chord, 0}, {int16_t(2 * chord), 0});
        EXPECT_EQ(count_pieces(px), steps) << "chord " << chord;
        EXPECT_EQ(px.back(), (Pixel{chord, 0, MODE_MEASURE}));
        EXPECT_EQ(int(px.size()), chord + steps) << "chord " << chord;
    }
}

// The first segment of the start-up octagon, in drawing units.
TEST_F(CurveTest, OctagonFirstSegment) {
    const auto px = cubic_pixels({192, 128}, {128, 192}, {128, 320}, {192, 384});
    EXPECT_EQ(count_pieces(px), 32);
    EXPECT_EQ(px.front(), (Pixel{128, 192, MODE_MEASURE}));
    EXPECT_EQ(px.back(), (Pixel{128, 320, MODE_MEASURE}));
    const auto leftmost = std::min_element(
        px.begin(), px.end(), [](const Pixel& a, const Pixel& b) { return a.x < b.x; });
    EXPECT_EQ(leftmost->x, 117);
}

TEST_F(CurveTest, RoundedDivisionHalvesAwayFromZero) {
    const int32_t table[][3] = {{7, 2, 4}, {-7, 2, -4}, {5, 3, 2}, {-5, 3, -2},
                                {4, 3, 1}, {-4, 3, -1}, {0, 5, 0}, {-2048, 3, -683},
                                {9, 9, 1}, {-1, 2, -1}};
    for (const auto& [a, m, want] : table) {
        EXPECT_EQ(round_div_small(a, m), want) << a << " / " << m;
        EXPECT_EQ(RoundingDivisor(m)(a), want) << a << " / " << m;
    }
}

// The walk visits the curve at t = 1/N, 2/N, ..., 1 up to the 1/256
// rounding: the end of piece j lies within one unit of the exact curve at
// t = j / N. The curves here move at least a unit per step, so every piece
// has length and the pieces can be told apart by their shared pixels.
struct Exact {
    double x, y;
};

std::vector<Pixel> piece_ends(const std::vector<Pixel>& px) {
    std::vector<Pixel> ends;
    for (size_t i = 1; i < px.size(); ++i)
        if (px[i] == px[i - 1]) ends.push_back(px[i]);
    if (!px.empty()) ends.push_back(px.back());
    return ends;
}

void expect_follows(const std::vector<Pixel>& px, int steps, Exact (*curve)(double, const double*),
                    const double* args, const char* name) {
    const auto ends = piece_ends(px);
    ASSERT_EQ(int(ends.size()), steps) << name;
    for (int j = 1; j <= steps; ++j) {
        const Exact e = curve(double(j) / steps, args);
        EXPECT_NEAR(ends[j - 1].x, e.x, 1.0) << name << " piece " << j;
        EXPECT_NEAR(ends[j - 1].y, e.y, 1.0) << name << " piece " << j;
    }
}

double cheb_len(double x, double y) { return std::max(std::abs(x), std::abs(y)); }

// args: A, P0, P1, B as x, y pairs.
Exact hermite(double t, const double* a) {
    const double L = cheb_len(a[4] - a[2], a[5] - a[3]);
    const double la = cheb_len(a[4] - a[0], a[5] - a[1]), lb = cheb_len(a[6] - a[2], a[7] - a[3]);
    double out[2];
    for (int k = 0; k < 2; ++k) {
        const double p0 = a[2 + k], p1 = a[4 + k];
        const double t0 = (p1 - a[k]) * L / la, t1 = (a[6 + k] - p0) * L / lb;
        const double c3 = 2 * (p0 - p1) + t0 + t1, c2 = 3 * (p1 - p0) - 2 * t0 - t1;
        out[k] = p0 + t0 * t + c2 * t * t + c3 * t * t * t;
    }
    return {out[0], out[1]};
}

// args: G, S, E, backward flag.
Exact bezier2(double t, const double* a) {
    const double L = cheb_len(a[4] - a[2], a[5] - a[3]), M = cheb_len(a[2] - a[0], a[3] - a[1]);
    if (a[6] != 0) t = 1 - t;
    double out[2];
    for (int k = 0; k < 2; ++k) {
        const double s = a[2 + k], e = a[4 + k];
        const double tan = (s - a[k]) * L / M, d = (e - s) - tan;
        out[k] = s + tan * t + d * t * t;
    }
    return {out[0], out[1]};
}

TEST_F(CurveTest, WalkFollowsCurve) {
    const double octagon[] = {192, 128, 128, 192, 128, 320, 192, 384};
    expect_follows(cubic_pixels({192, 128}, {128, 192}, {128, 320}, {192, 384}), 32, hermite,
                   octagon, "octagon");
    // Tangents whose long axis differs from the chord's: cubic terms in x and y.
    const double skew[] = {-20, -100, 60, 40, 160, 40, 160, 160};
    expect_follows(cubic_pixels({-20, -100}, {60, 40}, {160, 40}, {160, 160}), 32, hermite, skew,
                   "skew");
    const double s_bend[] = {300, 100, 200, 50, 60, 120, 10, 10};
    expect_follows(cubic_pixels({300, 100}, {200, 50}, {60, 120}, {10, 10}), 64, hermite, s_bend,
                   "s-bend");
    const double arc[] = {-40, 60, 0, 0, 90, 20, 0};
    expect_follows(quadratic_pixels({-40, 60}, {0, 0}, {90, 20}, SEG_SMOOTH_FORWARD), 32, bezier2,
                   arc, "forward");
    const double arc_back[] = {-40, 60, 0, 0, 90, 20, 1};
    expect_follows(quadratic_pixels({-40, 60}, {0, 0}, {90, 20}, SEG_SMOOTH_BACKWARD), 32, bezier2,
                   arc_back, "backward");
}

}  // namespace
