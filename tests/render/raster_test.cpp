// Mappings, the line rasteriser and the boundary distance.
#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"
#include "render/draw_modes.h"
#include "render/pixel_log.h"
#include "render/raster.h"

namespace {

// Checks the coordinate mappings, the straight-line walk and the squared boundary distance against
// small worked tables. Line cases run through a PixelLog, so they compare the exact pixels, their
// order and their mode, while the measuring case reads the total gathered in
// render_state.fit_cost. Distance cases mark cells in the glyph bitmap and query edge_distance
// directly. The bitmap is global, so the model is reset before each test to keep one test's marks
// out of the next.
class RasterTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_model(); }
};

TEST_F(RasterTest, ScreenToGrid) {
    struct Case {
        int16_t sx, sy, gx, gy;
    };
    // Screen y loses the offset of 40 and scales by 256/440, truncating toward zero: 479 gives 439
    // * 256 / 440 = 255, 39 gives 0 rather than -1, and 38 gives -1. Nothing is clamped, so x 639
    // becomes 319.
    const Case cases[] = {
        {479, 479, 239, 255}, {0, 40, 0, 0},     {0, 39, 0, 0},
        {0, 38, 0, -1},       {639, 41, 319, 0}, {1, 42, 0, 1},
    };
    for (const Case& c : cases) {
        int16_t gx = -9, gy = -9;
        screen_to_grid(c.sx, c.sy, gx, gy);
        EXPECT_EQ(gx, c.gx) << c.sx << "," << c.sy;
        EXPECT_EQ(gy, c.gy) << c.sx << "," << c.sy;
    }
}

TEST_F(RasterTest, GridToScreen) {
    struct Case {
        int16_t gx, gy, sx, sy;
    };
    // Row 255 lands on 480, a full 440 below the offset, where a scale of 440/256 would give 478.
    const Case cases[] = {{0, 0, 0, 40}, {1, 128, 2, 260}, {255, 255, 510, 480}, {100, 1, 200, 41}};
    for (const Case& c : cases) {
        int16_t sx = -9, sy = -9;
        // Outputs come first here, unlike screen_to_grid, which takes its inputs first.
        grid_to_screen(sx, sy, c.gx, c.gy);
        EXPECT_EQ(sx, c.sx) << c.gx << "," << c.gy;
        EXPECT_EQ(sy, c.sy) << c.gx << "," << c.gy;
    }
}

TEST_F(RasterTest, LineSequences) {
    struct Case {
        int16_t x0, y0, x1, y1, mode;
        std::vector<std::pair<int16_t, int16_t>> pixels;
    };
    // The minor axis moves once the line is more than half a pixel away: in the third case y 4
    // scales to 3, and at x 2 the exact 1.5 still plots 1.
    const Case cases[] = {
        // Grid units: no scaling.
        {0, 0, 5, 2, MODE_MEASURE, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {10, 0, 10, 1, MODE_MEASURE, {{10, 0}, {10, 1}}},
        // Drawing units: y scaled by 440/512 first.
        {0, 0, 4, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}}},
        {10, 0, 10, 1, 2, {}},  // scales to a single point: nothing at all
        {7, 7, 7, 7, MODE_MEASURE, {}},
        // Major axis y, stepping backwards in x.
        {3, 0, 0, 5, MODE_MEASURE, {{3, 0}, {2, 1}, {2, 2}, {1, 3}, {1, 4}, {0, 5}}},
        {-2, 1, 2, 1, MODE_MEASURE, {{-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<Pixel> want;
        for (auto [x, y] : c.pixels) want.push_back({x, y, c.mode});
        EXPECT_EQ(line_pixels(c.x0, c.y0, c.x1, c.y1, c.mode), want)
            << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ") mode " << c.mode;
    }
}

TEST_F(RasterTest, LineEmitsOnePixelPerMajorStep) {
    const int16_t ends[][4] = {{0, 0, 300, 7}, {0, 0, -13, 200}, {50, 50, 40, 41}, {0, 0, 1, 1}};
    for (const auto& e : ends) {
        const auto px = line_pixels(e[0], e[1], e[2], e[3], MODE_MEASURE);
        // The longer axis sets the count: (50,50) to (40,41) differs by 10 and 9, giving 11
        // pixels.
        const int n = std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1]));
        ASSERT_EQ(int(px.size()), n + 1);
        EXPECT_EQ(px.front(), (Pixel{e[0], e[1], MODE_MEASURE}));
        EXPECT_EQ(px.back(), (Pixel{e[2], e[3], MODE_MEASURE}));
    }
}

// Measuring adds each pixel's boundary distance, shared ends counted twice.
TEST_F(RasterTest, MeasureSumsEdgeDistances) {
    glyph_cell(10, 10) = CELL_TRACED;
    // Measuring adds to the running cost, so it must start at zero.
    render_state.fit_cost = 0;
    draw_line_segment(10, 10, 12, 10, MODE_MEASURE);  // 0 + 1 + 4
    draw_line_segment(12, 10, 12, 12, MODE_MEASURE);  // 4 + 4 + 4
    EXPECT_EQ(render_state.fit_cost, 17);
}

class EdgeDistanceTest : public RasterTest {};

TEST_F(EdgeDistanceTest, RingsAroundOneBoundaryCell) {
    glyph_cell(100, 100) = CELL_TRACED;
    struct Case {
        int16_t x, y, d;
    };
    // The distance is the larger of the x and y offsets, squared: (102,99) is 2 and 1 away, giving
    // 4. Offsets of 8 or more give a flat 100.
    const Case cases[] = {
        {100, 100, 0},  {99, 99, 1},     {101, 99, 1},   {99, 100, 1},   {101, 101, 1},
        {100, 101, 1},  {102, 99, 4},    {97, 100, 9},   {100, 107, 49}, {93, 94, 49},
        {107, 107, 49}, {108, 100, 100}, {100, 92, 100}, {92, 108, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(edge_distance(c.x, c.y), c.d) << c.x << "," << c.y;
}

TEST_F(EdgeDistanceTest, OnlyValueFiveCounts) {
    glyph_cell(50, 50) = CELL_INK;
    glyph_cell(51, 50) = CELL_TRACED_BIT;
    glyph_cell(52, 50) = 7;
    // With no boundary cell in reach the result is the cap of 100, despite the marks at offsets 0,
    // 1 and 2.
    EXPECT_EQ(edge_distance(50, 50), 100);
    glyph_cell(53, 50) = CELL_TRACED;
    EXPECT_EQ(edge_distance(50, 50), 9);
}

TEST_F(EdgeDistanceTest, GridEdgesAndOutside) {
    glyph_cell(5, 0) = CELL_TRACED;
    glyph_cell(255, 255) = CELL_TRACED;
    glyph_cell(0, 200) = CELL_TRACED;
    struct Case {
        int16_t x, y, d;
    };
    // Positions off the grid still measure to cells on it: (-7,200) is 7 from column 0, giving 49.
    const Case cases[] = {
        {4, 0, 1},      {6, 0, 1},      {3, 0, 4},
        {9, 0, 16},     {5, 1, 1},                        // along row 0, both sides
        {255, 250, 25}, {250, 255, 25}, {254, 254, 1},    // the far corner
        {0, 203, 9},    {2, 196, 16},                     // column 0
        {-1, 200, 1},   {-7, 200, 49},  {-8, 200, 100},   // left of the grid
        {256, 255, 1},  {262, 262, 49}, {300, 300, 100},  // beyond the far corner
    };
    for (const Case& c : cases) EXPECT_EQ(edge_distance(c.x, c.y), c.d) << c.x << "," << c.y;
}

// The nearest ring counts even when a farther ring holds many cells.
TEST_F(EdgeDistanceTest, NearestRingWins) {
    for (int x = 0; x < 256; ++x) glyph_cell(x, 20) = CELL_TRACED;
    glyph_cell(30, 27) = CELL_TRACED;
    // From y 25 the lone cell is 2 away and the row 5; at y 23 the row is nearer, 3 against 4.
    EXPECT_EQ(edge_distance(30, 25), 4);
    EXPECT_EQ(edge_distance(30, 24), 9);
    EXPECT_EQ(edge_distance(30, 23), 9);
}

}  // namespace
