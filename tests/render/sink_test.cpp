// The screen and thumbnail sinks on the real surface: clipping to the inside
// of the work-area frame, the erase colour over the glyph ink, the pen cache.
#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"
#include "platform/surface.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"

namespace {

class SinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_model();
        gfx::set_video_mode(18);
        gfx::set_origin(0, 40);
        gfx::set_viewport(0, 40, 639, 479);
    }
    // View pixel (x, y) of the work area.
    static int view(int x, int y) { return gfx::physical_pixel(x, y + 40); }
};

TEST_F(SinkTest, FrameAndOutsideNeverSet) {
    const int16_t outside[][2] = {{0, 5},     {511, 5}, {5, 0},   {5, 439}, {0, 0},
                                  {511, 439}, {512, 5}, {5, 440}, {-1, 3}};
    for (const auto& p : outside) {
        plot_screen_pixel(p[0], p[1], 15);
        EXPECT_EQ(view(p[0], p[1]), 0) << p[0] << "," << p[1];
    }
    const int16_t inside[][2] = {{1, 1}, {510, 1}, {1, 438}, {510, 438}};
    for (const auto& p : inside) {
        plot_screen_pixel(p[0], p[1], 15);
        EXPECT_EQ(view(p[0], p[1]), 15) << p[0] << "," << p[1];
    }
}

// Grid row 100 is drawn on view row 171; view row 172 belongs to no grid row.
TEST_F(SinkTest, EraseColourOverInk) {
    glyph_cell(10, 100) = CELL_INK;
    glyph_cell(11, 101) = CELL_TRACED;
    struct Case {
        int16_t show, x, y, colour;
    };
    const Case cases[] = {
        {1, 20, 171, 7},  // even column on the ink cell's row
        {1, 21, 171, 0},  // the odd column beside it
        {1, 20, 172, 0},  // a row between two grid rows
        {1, 22, 173, 7},  // traced boundary cells are ink too
        {1, 24, 171, 0},  // no ink in cell (12, 100)
        {0, 20, 171, 0},  // background hidden
    };
    for (const Case& c : cases) {
        interaction.show_background = c.show;
        plot_screen_pixel(c.x, c.y, 9);
        ASSERT_EQ(view(c.x, c.y), 9);
        plot_screen_pixel(c.x, c.y, MODE_ERASE);
        EXPECT_EQ(view(c.x, c.y), c.colour) << c.x << "," << c.y << " show " << c.show;
    }
}

// Drawing a contour over the shown ink and erasing it leaves the picture
// exactly as the background drawing made it.
TEST_F(SinkTest, EraseRestoresBackground) {
    for (int x = 60; x < 200; ++x)
        for (int y = 90; y < 170; ++y) glyph_cell(x, y) = CELL_INK;
    gfx::set_colour(7);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            if (glyph_cell(x, y)) gfx::set_pixel(2 * x, (y * 440) / 256);
    render_state.pen_colour = -1;
    const std::vector<uint8_t> before(gfx::memory(), gfx::memory() + gfx::WIDTH * gfx::HEIGHT);

    draw_contour(COLOUR_TRACED, 0, contours.work_len);
    draw_cursor_mark(64, 96, COLOUR_CURSOR);
    EXPECT_NE(std::vector<uint8_t>(gfx::memory(), gfx::memory() + gfx::WIDTH * gfx::HEIGHT),
              before);
    draw_cursor_mark(64, 96, 0);
    draw_contour(MODE_ERASE, 0, contours.work_len);
    EXPECT_EQ(std::vector<uint8_t>(gfx::memory(), gfx::memory() + gfx::WIDTH * gfx::HEIGHT),
              before);
}

// The screen sink trusts pen_colour and skips the set-colour call when it
// already holds the wanted colour; the thumbnail sink always sets it.
TEST_F(SinkTest, PenColourCache) {
    plot_screen_pixel(10, 10, 4);
    EXPECT_EQ(render_state.pen_colour, 4);
    gfx::set_colour(9);  // behind the cache's back
    plot_screen_pixel(11, 10, 4);
    EXPECT_EQ(view(11, 10), 9);
    plot_screen_pixel(12, 10, 5);
    EXPECT_EQ(view(12, 10), 5);
    EXPECT_EQ(gfx::colour(), 5);

    render_state.pen_colour = 4;
    gfx::set_colour(9);
    plot_thumbnail_pixel(20, 20);
    EXPECT_EQ(gfx::physical_pixel(522, 50), 4);
    EXPECT_EQ(render_state.pen_colour, 4);
}

TEST_F(SinkTest, ThumbnailCorners) {
    plot_thumbnail_pixel(255, 255);
    plot_thumbnail_pixel(0, 0);
    plot_thumbnail_pixel(101, 33);
    EXPECT_EQ(view(639, 127), 4);
    EXPECT_EQ(view(512, 0), 4);
    EXPECT_EQ(view(562, 16), 4);
}

// Half size: the thumbnail of the octagon covers grid 64..192 at 32..96.
TEST_F(SinkTest, ThumbnailContourStaysInBox) {
    draw_contour(MODE_THUMBNAIL, 0, contours.work_len);
    int lit = 0, min_x = 999, max_x = -1;
    for (int y = 0; y < gfx::HEIGHT; ++y)
        for (int x = 0; x < gfx::WIDTH; ++x)
            if (gfx::physical_pixel(x, y)) {
                ++lit;
                EXPECT_EQ(gfx::physical_pixel(x, y), 4);
                EXPECT_TRUE(x >= 512 && y >= 40 && y < 168) << x << "," << y;
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
            }
    EXPECT_GT(lit, 100);
    EXPECT_LE(min_x, 544);
    EXPECT_GE(max_x, 608);
}

}  // namespace
