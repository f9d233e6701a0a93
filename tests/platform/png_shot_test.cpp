/*
 * Draws sixteen vertical bars, one per colour number, saves the screen as a PNG and checks the
 * file twice: once for pixel indices through the shot reader, once for palette entries through
 * libpng. The saved picture comes from the screen that the gfx calls draw on, so all drawing has
 * to happen before the write.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "platform/png_shot.h"
#include "platform/surface.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

TEST(Shot, IndicesAreColourNumbersAndThePaletteIsVga) {
    gfx::set_video_mode(18);
    for (int c = 0; c < 16; ++c) {
        gfx::set_colour(c);
        // Sixteen bars of 40 pixels fill the width of 640; colour 15 spans x 600 to 639.
        gfx::rectangle(gfx::RECT_FILL, c * 40, 0, c * 40 + 39, 479);
    }
    gfx::set_viewport(0, 0, 639, 639);
    gfx::set_colour(9);
    gfx::set_pixel(3, 500);  // below the screen: not in the shot

    test_support::TempDir temp("glyphed-png");
    std::string dir = temp.str();
    std::string path = dir + "/s.png";
    std::string error;
    ASSERT_TRUE(write_screen_png(path, &error)) << error;
    auto px = headless::read_shot(path);
    ASSERT_EQ(px.size(), 640u * 480u);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(px[c * 40], c);
        // Bottom right corner of the bar: colour 2 ends at x 119 in row 479.
        EXPECT_EQ(px[479 * 640 + c * 40 + 39], c);
    }

    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    ASSERT_EQ(entries, 16);
    EXPECT_EQ(palette[1].blue, 0xAA);   // blue
    EXPECT_EQ(palette[6].green, 0x55);  // brown
    EXPECT_EQ(palette[14].red, 0xFF);   // yellow
    EXPECT_EQ(palette[14].blue, 0x55);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);

    EXPECT_FALSE(write_screen_png(dir + "/no/such/dir/s.png", &error));
    EXPECT_NE(error.find("no/such/dir"), std::string::npos);
}

}  // namespace
