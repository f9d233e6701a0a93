// The glyph pipeline's framing: which frames are refused, cells averaged
// over their footprint (no aliasing when reducing, smooth when enlarging),
// and the thresholds (a shadow stays paper with auto, a 1-bit picture keeps
// its bits).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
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

// The quicker ways over the points give the plain path's cells bit for bit:
// whole pictures reduced, kept and enlarged (the axis-aligned path), frames
// inside the picture, tilted, in perspective and touching the edges.
TEST(FrameCells, QuickerSamplingGivesThePlainCells) {
    auto noise = [](int w, int h) {
        return picture_of(grey_of(w, h, [](int x, int y) {
            const unsigned v = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
            return uint8_t((v ^ (v >> 13)) * 2654435761u >> 24);
        }));
    };
    const struct {
        const char* what;
        int width, height;
        FrameQuad q;
        int grid;
        bool axis_aligned;
    } cases[] = {
        {"whole, reduced 3.5 times", 700, 700, whole_picture(700, 700), 200, true},
        {"whole, one pixel a cell", 300, 300, whole_picture(300, 300), 300, true},
        {"whole, enlarged", 48, 48, whole_picture(48, 48), 256, true},
        {"whole, wider than high", 210, 90, whole_picture(210, 90), 128, true},
        {"inside, fractional", 400, 300,
         quad({10.25, 20.5, 10.25, 280.75, 390.5, 280.75, 390.5, 20.5}), 160, true},
        {"tilted", 400, 400, quad({30, 10, 10, 370, 370, 390, 390, 30}), 256, false},
        {"in perspective, to the last pixel", 500, 400, quad({60, 0, 0, 380, 500, 400, 430, 20}),
         300, false},
    };
    for (const auto& c : cases) {
        const GreyPicture p = noise(c.width, c.height);
        Homography h{};
        ASSERT_EQ(quad_homography(c.q, c.width, c.height, h), QuadCheck::Ok) << c.what;
        EXPECT_EQ(h.b == 0 && h.d == 0 && h.g == 0 && h.h == 0, c.axis_aligned) << c.what;
        std::vector<float> plain;
        sample_frame(p, h, c.grid, plain, FrameSampling::Plain);
        ASSERT_EQ(plain.size(), size_t(c.grid) * size_t(c.grid)) << c.what;
        // Also with the rows shared among threads.
        Crew crew(3);
        for (FrameSampling how : {FrameSampling::General, FrameSampling::Fastest})
            for (int threads : {1, 3}) {
                std::vector<float> quick;
                sample_frame(p, h, c.grid, quick, how, threads > 1 ? &crew : nullptr);
                ASSERT_EQ(quick.size(), plain.size()) << c.what;
                EXPECT_EQ(std::memcmp(quick.data(), plain.data(), plain.size() * sizeof(float)), 0)
                    << c.what << ", " << threads << " threads"
                    << (how == FrameSampling::General ? ", general" : "");
            }
    }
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

    // The quicker division gives the plain path's values bit for bit, on
    // grids whose coarse blocks fit and ones whose last block is cut short.
    for (int grid : {100, 256, 601, 1024, 1337}) {
        std::vector<float> quick(size_t(grid) * grid), plain;
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x) {
                const unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
                const float paper = 240.0f - 150.0f * float(x + y) / float(2 * grid);
                quick[size_t(y) * grid + x] =
                    (stroke(x * 256 / grid, y * 256 / grid) ? 0.2f : 1.0f) * paper +
                    float((h ^ (h >> 13)) * 2654435761u >> 28);
            }
        plain = quick;
        std::vector<float> shared = quick;
        divide_out_paper(quick, grid);
        divide_out_paper(plain, grid, true);
        Crew crew(3);
        divide_out_paper(shared, grid, false, &crew);
        EXPECT_EQ(std::memcmp(quick.data(), plain.data(), plain.size() * sizeof(float)), 0)
            << "grid " << grid;
        EXPECT_EQ(std::memcmp(shared.data(), plain.data(), plain.size() * sizeof(float)), 0)
            << "grid " << grid << ", 3 threads";
        // The whole threshold likewise.
        for (int threshold : {AUTO_THRESHOLD, OTSU_THRESHOLD}) {
            CellThreshold one, three;
            one.threshold = three.threshold = threshold;
            three.crew = &crew;
            std::vector<uint8_t> ink_one, ink_three;
            std::vector<float> values_one, values_three;
            float level_one = 0, level_three = 0;
            threshold_cells(plain, grid, one, ink_one, &values_one, &level_one);
            threshold_cells(plain, grid, three, ink_three, &values_three, &level_three);
            EXPECT_EQ(ink_three, ink_one) << "grid " << grid;
            EXPECT_EQ(values_three, values_one) << "grid " << grid;
            EXPECT_EQ(level_three, level_one) << "grid " << grid;
        }
    }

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
