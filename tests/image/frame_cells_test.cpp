// The glyph pipeline's framing: which frames are refused, cells averaged
// over their footprint (no aliasing when reducing, smooth when enlarging),
// and the thresholds (a shadow stays paper with auto, a 1-bit picture keeps
// its bits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "image/frame_cells.h"
#include "support/picture_fixtures.h"

using namespace picture_fixtures;

namespace {

GreyPicture picture_of(const Grey& g) {
    GreyPicture p;
    p.width = g.width;
    p.height = g.height;
    p.grey = g.px;
    return p;
}

FrameQuad quad(std::initializer_list<double> xy) {
    FrameQuad q{};
    int i = 0;
    for (double v : xy) {
        if (i % 2)
            q.y[i / 2] = v;
        else
            q.x[i / 2] = v;
        ++i;
    }
    return q;
}

TEST(FrameCells, FramesAreCheckedBeforeMapping) {
    const struct {
        const char* what;
        FrameQuad q;
        QuadCheck want;
    } cases[] = {
        {"the whole picture", quad({0, 0, 0, 100, 200, 100, 200, 0}), QuadCheck::Ok},
        {"tilted", quad({20, 10, 5, 90, 190, 95, 180, 3.5}), QuadCheck::Ok},
        {"a corner past the right edge", quad({0, 0, 0, 100, 200.5, 100, 200, 0}),
         QuadCheck::Outside},
        {"a corner above the top", quad({0, -1, 0, 100, 200, 100, 200, 0}), QuadCheck::Outside},
        {"three corners on a line", quad({0, 0, 0, 50, 0, 100, 200, 0}), QuadCheck::Degenerate},
        {"a corner twice", quad({0, 0, 0, 0, 200, 100, 200, 0}), QuadCheck::Degenerate},
        {"crossed", quad({0, 0, 200, 100, 0, 100, 200, 0}), QuadCheck::NotConvex},
    };
    for (const auto& c : cases) {
        Homography h{};
        EXPECT_EQ(quad_homography(c.q, 200, 100, h), c.want) << c.what;
    }
    Homography h{};
    ASSERT_EQ(quad_homography(quad({20, 10, 5, 90, 190, 95, 180, 3.5}), 200, 100, h),
              QuadCheck::Ok);
    double x, y;
    h.map(1, 1, x, y);
    EXPECT_NEAR(x, 190, 1e-9);
    EXPECT_NEAR(y, 95, 1e-9);
    h.map(0, 1, x, y);
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 90, 1e-9);
    EXPECT_EQ(frame_resolution(quad({0, 0, 0, 100, 300, 100, 300, 0})), 300);
}

// Columns one pixel wide, black and white in turn, reduced to half: every
// cell is the grey between (a sampler of single points would give stripes
// of black and white). Enlarged, a black half and a white half meet in a
// ramp across the cells of one pixel, not in a step.
TEST(FrameCells, CellsAverageTheirFootprint) {
    const GreyPicture stripes =
        picture_of(grey_of(512, 512, [](int x, int) { return x % 2 ? 255 : 0; }));
    Homography h{};
    ASSERT_EQ(quad_homography(whole_picture(512, 512), 512, 512, h), QuadCheck::Ok);
    std::vector<float> cells;
    sample_frame(stripes, h, 256, cells);
    for (float c : cells) ASSERT_NEAR(c, 127.5, 0.5);

    const GreyPicture halves =
        picture_of(grey_of(8, 8, [](int x, int) { return x < 4 ? 0 : 255; }));
    ASSERT_EQ(quad_homography(whole_picture(8, 8), 8, 8, h), QuadCheck::Ok);
    sample_frame(halves, h, 64, cells);
    const float* row = cells.data() + 32 * 64;
    EXPECT_NEAR(row[0], 0, 0.5);
    EXPECT_NEAR(row[63], 255, 0.5);
    int between = 0;
    for (int x = 0; x < 64; ++x) between += row[x] > 10 && row[x] < 245;
    EXPECT_GE(between, 6);
    for (int x = 1; x < 64; ++x) EXPECT_GE(row[x], row[x - 1]);
}

// Paper at 230 on the left and in a shadow at 100 on the right, strokes at
// 30 and 10: Otsu's level of the whole takes the shadowed paper for ink,
// auto divides the paper out and keeps only the strokes; a fixed level
// does what it says.
TEST(FrameCells, AutoThresholdKeepsShadowedPaper) {
    const int g = 256;
    auto stroke = [](int x, int y) {
        return (x % 64 >= 20 && x % 64 < 30) || (y >= 120 && y < 132);
    };
    std::vector<float> cells(size_t(g) * g);
    int strokes = 0;
    for (int y = 0; y < g; ++y)
        for (int x = 0; x < g; ++x) {
            const bool shadow = x >= 128;
            cells[size_t(y) * g + x] = stroke(x, y) ? (shadow ? 10 : 30) : (shadow ? 100 : 230);
            strokes += stroke(x, y);
        }
    auto ink_count = [&](int threshold) {
        std::vector<uint8_t> ink;
        CellThreshold how;
        how.threshold = threshold;
        threshold_cells(cells, g, how, ink);
        int n = 0, wrong = 0;
        for (int y = 0; y < g; ++y)
            for (int x = 0; x < g; ++x) {
                n += ink[size_t(y) * g + x];
                wrong += ink[size_t(y) * g + x] != uint8_t(stroke(x, y));
            }
        return std::pair<int, int>(n, wrong);
    };
    EXPECT_EQ(ink_count(AUTO_THRESHOLD).second, 0);
    EXPECT_GT(ink_count(OTSU_THRESHOLD).first, strokes + 100 * 128);
    EXPECT_EQ(ink_count(50).second, 0);
    EXPECT_EQ(ink_count(120).first, strokes + 128 * (g - 12) - (128 / 64) * 10 * (g - 12));

    // A 1-bit picture's cells (0 for a set bit): ink where more than half
    // the footprint is set, whatever the level; inverted, the clear bits.
    std::vector<float> bits = {0, 255, 100, 200};
    std::vector<uint8_t> ink;
    CellThreshold one_bit;
    one_bit.one_bit = true;
    one_bit.threshold = 250;
    threshold_cells(bits, 2, one_bit, ink);
    EXPECT_EQ(ink, (std::vector<uint8_t>{1, 0, 1, 0}));
    one_bit.invert = true;
    threshold_cells(bits, 2, one_bit, ink);
    EXPECT_EQ(ink, (std::vector<uint8_t>{0, 1, 0, 1}));
}

}  // namespace
