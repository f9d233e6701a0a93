#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/font.h"
#include "platform/surface.h"

namespace {

class Surface : public ::testing::Test {
  protected:
    void SetUp() override { gfx::set_video_mode(18); }
    static int px(int x, int y) { return gfx::physical_pixel(x, y); }
    static int count_colour(int x1, int y1, int x2, int y2, int c) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += px(x, y) == c;
        return n;
    }
};

TEST_F(Surface, WorkViewportOffsetsAndClipsEveryPrimitive) {
    gfx::set_viewport(0, 40, 639, 479);
    gfx::set_colour(9);
    gfx::set_pixel(0, 0);    // physical (0, 40)
    gfx::set_pixel(5, -1);   // physical row 39: outside
    gfx::set_pixel(5, 440);  // physical row 480: outside
    EXPECT_EQ(px(0, 40), 9);
    EXPECT_EQ(px(5, 39), 0);
    EXPECT_EQ(gfx::get_pixel(0, 0), 9);

    // A line from above the viewport into it is drawn only inside.
    gfx::move_to(100, -10);
    gfx::line_to(100, 10);
    EXPECT_EQ(count_colour(100, 0, 100, 39, 9), 0);
    EXPECT_EQ(count_colour(100, 40, 100, 50, 9), 11);

    // The work area fill of start-up: (0,0)-(511,511) clipped at the bottom.
    gfx::set_colour(4);
    gfx::rectangle(gfx::RECT_FILL, 0, 0, 511, 511);
    EXPECT_EQ(count_colour(0, 40, 511, 479, 4), 512 * 440);
    EXPECT_EQ(count_colour(0, 480, 511, 560, 4), 0);
    EXPECT_EQ(px(512, 40), 0);
}

TEST_F(Surface, LinesDrawBothEndsAndRectangleBorderOnlyEdges) {
    gfx::set_colour(14);
    gfx::move_to(10, 10);
    gfx::line_to(30, 17);
    EXPECT_EQ(px(10, 10), 14);
    EXPECT_EQ(px(30, 17), 14);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 14), 21);  // one pixel per column

    gfx::set_video_mode(18);
    gfx::set_colour(7);
    gfx::rectangle(gfx::RECT_BORDER, 512, 0, 639, 127);
    EXPECT_EQ(count_colour(512, 0, 639, 127, 7), 2 * 128 + 2 * 126);
    EXPECT_EQ(px(600, 60), 0);
    // A single point rectangle and a one-pixel line.
    gfx::rectangle(gfx::RECT_FILL, 3, 3, 3, 3);
    EXPECT_EQ(px(3, 3), 7);
}

TEST_F(Surface, MemoryBelowTheScreenIsDrawableButInvisible) {
    gfx::set_viewport(0, 0, 639, 639);
    gfx::set_colour(5);
    uint64_t before = gfx::picture_generation();
    gfx::set_pixel(7, 600);
    EXPECT_EQ(px(7, 600), 5);
    EXPECT_EQ(gfx::picture_generation(), before);
    gfx::set_pixel(7, 479);
    EXPECT_NE(gfx::picture_generation(), before);
    EXPECT_EQ(gfx::get_pixel(0, gfx::MEMORY_ROWS), 0);  // past the memory
}

TEST_F(Surface, SavedRectangleComesBackExactly) {
    gfx::set_viewport(0, 40, 639, 479);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 90; ++x) {
            gfx::set_colour((x * 7 + y * 3) % 16);
            gfx::set_pixel(200 + x, 100 + y);
        }
    std::vector<uint8_t> before(gfx::memory(), gfx::memory() + gfx::MEMORY_ROWS * gfx::WIDTH);
    long size = gfx::image_size(210, 110, 269, 149);
    ASSERT_GE(size, 60L * 40);
    std::vector<uint8_t> saved(size);
    gfx::get_image(210, 110, 269, 149, saved.data());

    gfx::set_colour(15);
    gfx::rectangle(gfx::RECT_FILL, 205, 105, 275, 155);
    gfx::put_image(210, 110, saved.data(), 3);
    // Inside the saved rectangle everything is as it was; the frame around
    // it keeps the fill.
    for (int y = 110; y <= 149; ++y)
        for (int x = 210; x <= 269; ++x)
            ASSERT_EQ(px(x, y + 40), before[(y + 40) * gfx::WIDTH + x]) << x << "," << y;
    EXPECT_EQ(px(205, 145), 15);
    EXPECT_EQ(px(270, 190), 15);
}

TEST_F(Surface, NarrowCharacterUsesAttributeNibbles) {
    gfx::set_text_position(2, 3);  // physical (16, 16)
    gfx::write_char('A', 0x1E);
    const uint8_t* g = gfx::narrow_glyph('A');
    int lit = 0;
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b) {
            bool on = g[r] & (0x80 >> b);
            lit += on;
            ASSERT_EQ(px(16 + b, 16 + r), on ? 14 : 1);
        }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(gfx::text_row(), 2);  // the position does not move
    EXPECT_EQ(gfx::text_column(), 3);
}

// Writes text byte by byte at consecutive columns, as the text output does.
void put(const char* text, int row, int column, uint8_t attribute) {
    for (int i = 0; text[i]; ++i) {
        gfx::set_text_position(row, column + i);
        gfx::write_char(static_cast<uint8_t>(text[i]), attribute);
    }
}

TEST_F(Surface, Gb2312PairsSpanTwoCellsWithHighBackground) {
    const char* text = "消息框";  // GB2312: 6 bytes
    ASSERT_EQ(std::strlen(text), 6u);
    put(text, 5, 10, 0xF4);  // background 15, foreground 4
    int x0 = 9 * 8, y0 = 4 * 16;
    for (int ch = 0; ch < 3; ++ch) {
        const uint16_t* g = gfx::wide_glyph(static_cast<uint8_t>(text[2 * ch]),
                                            static_cast<uint8_t>(text[2 * ch + 1]));
        ASSERT_NE(g, nullptr);
        int lit_left = 0, lit_right = 0;
        for (int r = 0; r < 16; ++r)
            for (int b = 0; b < 16; ++b) {
                bool on = g[r] & (0x8000 >> b);
                int x = x0 + ch * 16 + b;
                ASSERT_EQ(px(x, y0 + r), on ? 4 : 15)
                    << "char " << ch << " row " << r << " bit " << b;
                (b < 8 ? lit_left : lit_right) += on;
            }
        EXPECT_GT(lit_left, 0);
        EXPECT_GT(lit_right, 0);
    }
    // Nothing spills into the cells around the text.
    EXPECT_EQ(count_colour(x0 - 8, y0, x0 - 1, y0 + 15, 15), 0);
    EXPECT_EQ(count_colour(x0 + 48, y0, x0 + 55, y0 + 15, 15), 0);
    // The same character at another place gives the same pixels.
    put("息", 7, 1, 0xF4);
    for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 16; ++b) ASSERT_EQ(px(b, 6 * 16 + r), px(x0 + 16 + b, y0 + r));
}

TEST_F(Surface, BytesWithoutAGlyphShowAsBlankCells) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // written at columns 1, 2, ...
    };
    const Case cases[] = {
        {"byte 0x80..0xA0", {0x80, 0x9F, 0xA0}},
        {"lead byte followed by ASCII", {0xCF, '\x01'}},
        {"unassigned pair", {0xAA, 0xA1}},
        {"lead above the GB2312 rows", {0xF8, 0xA1}},
        {"0xFF", {0xFF}},
    };
    for (const Case& c : cases) {
        gfx::set_video_mode(18);
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            gfx::set_text_position(3, static_cast<int>(i) + 1);
            gfx::write_char(c.bytes[i], 0x20);
        }
        EXPECT_EQ(count_colour(0, 32, 8 * static_cast<int>(c.bytes.size()) - 1, 47, 2),
                  8 * 16 * static_cast<int>(c.bytes.size()))
            << c.what;
    }
    // A lead byte in the last column, and a trail byte arriving in the next
    // row instead of the next column, both stay blank.
    gfx::set_video_mode(18);
    gfx::set_text_position(1, 80);
    gfx::write_char(0xCF, 0x30);
    gfx::set_text_position(2, 1);
    gfx::write_char(0xFB, 0x30);
    EXPECT_EQ(count_colour(632, 0, 639, 15, 3), 128);
    EXPECT_EQ(count_colour(0, 16, 7, 31, 3), 128);
    // Cells outside the 80 x 30 grid are ignored.
    gfx::set_text_position(31, 1);
    gfx::write_char('A', 0x4F);
    gfx::set_text_position(0, 0);
    gfx::write_char('A', 0x4F);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 4), 0);
}

TEST_F(Surface, VideoCopyLightsSetBitsAndDropsBytesPastTheMemory) {
    gfx::set_colour(6);
    gfx::rectangle(gfx::RECT_FILL, 0, 0, 639, 479);
    gfx::set_viewport(0, 40, 639, 479);  // the copy ignores viewport and origin
    const uint8_t bytes[] = {0x80, 0x01, 0xFF, 0x00};
    gfx::video_copy(80 * 2 + 3, bytes, sizeof bytes);
    EXPECT_EQ(px(24, 2), 15);
    EXPECT_EQ(count_colour(25, 2, 38, 2, 0), 14);
    EXPECT_EQ(px(39, 2), 15);
    EXPECT_EQ(count_colour(40, 2, 47, 2, 15), 8);
    EXPECT_EQ(count_colour(48, 2, 55, 2, 0), 8);
    EXPECT_EQ(px(23, 2), 6);
    EXPECT_EQ(px(56, 2), 6);

    // Rows below the screen go to the memory; past its end nothing happens.
    gfx::video_copy(80L * 600, bytes, 1);
    EXPECT_EQ(px(0, 600), 15);
    long last = 80L * gfx::MEMORY_ROWS - 1;
    gfx::video_copy(last, bytes + 2, 2);
    EXPECT_EQ(px(639, gfx::MEMORY_ROWS - 1), 15);
}

TEST_F(Surface, VideoModeClearsAndResetsTheView) {
    gfx::set_viewport(0, 40, 639, 479);
    gfx::set_origin(10, 50);
    gfx::set_colour(3);
    gfx::set_pixel(0, 0);
    gfx::set_video_mode(3);
    EXPECT_EQ(gfx::video_mode(), 3);
    EXPECT_EQ(px(10, 50), 0);
    gfx::set_video_mode(18);
    gfx::set_colour(3);
    gfx::set_pixel(0, 0);
    EXPECT_EQ(px(0, 0), 3);
}

}  // namespace
