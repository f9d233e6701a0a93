// open_matrix_file with its prompts and format errors, and draw_background's
// dots, frame and pen.
#include <gtest/gtest.h>

#include <cstring>

#include "render/background.h"
#include "core/commands/matrix_open.h"
#include "image/screen_fixture.h"
#include "model/model.h"

using image_test::ImageScreenTest;
using ui_test::ENTER;
using ui_test::ESC;
using ui_test::shows_text;

namespace {

// All zeros, so a test sets just the bits it needs. A complete file takes 4 + 256 * 32 = 8196
// bytes.
std::vector<uint8_t> matrix_file(size_t size) { return std::vector<uint8_t>(size, 0); }

// This adds up the cell values, so it is a count of ink cells only while the cells hold 0 or 1.
int ink_cells() {
    int n = 0;
    for (uint8_t c : glyph.glyph_bitmap) n += c;
    return n;
}

}  // namespace

class OpenMatrix : public ImageScreenTest {};

// After 4 leading bytes, record r of 32 bytes fills grid row r, the high bit of each byte
// leftmost. For example 0x10 in byte 31 is bit 3 from the left, so x = 31 * 8 + 3 = 251.
TEST_F(OpenMatrix, RecordsMapOntoGridRows) {
    struct Case {
        const char* what;
        size_t offset;
        uint8_t byte;
        int x, y;
    };
    const Case cases[] = {
        {"0x80 at record 0", 4, 0x80, 0, 0},
        {"0x01 at record 10, byte 3", 4 + 32 * 10 + 3, 0x01, 31, 10},
        {"0x10 at the last byte", 4 + 32 * 255 + 31, 0x10, 251, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = matrix_file(4 + 256 * 32);
        bytes[c.offset] = c.byte;
        put_file("glyph.dm", bytes);
        // Every cell starts as ink, so a count of 1 afterwards proves that loading also clears the
        // cells whose bits are 0.
        std::memset(glyph.glyph_bitmap, 1, sizeof glyph.glyph_bitmap);
        type_name("c:\\glyph.dm");
        EXPECT_EQ(open_matrix_file(), 1);
        EXPECT_EQ(ink_cells(), 1);
        EXPECT_EQ(glyph_cell(c.x, c.y), 1);
        // ... and it is drawn: grid (x, y) at view (2x, 440y/256); (0, 0) lies
        // on the frame.
        if (c.x > 0 && c.y > 0) {
            // The 40 is the view's top on the physical screen. Grid (31, 10) is looked up at (62,
            // 40 + 17), the division rounding down.
            EXPECT_EQ(gfx::physical_pixel(2 * c.x, 40 + c.y * 440 / 256), 7);
        }
    }
}

TEST_F(OpenMatrix, ShortFileIsAFormatErrorAndLeavesTheBitmap) {
    std::vector<uint8_t> bytes = matrix_file(4 + 32 * 100);
    // Ink in the very first record would add eight cells if the records were stored before the
    // length was found to be short.
    bytes[4] = 0xFF;
    put_file("short.dm", bytes);
    put_file("tiny.dm", matrix_file(3));
    for (const char* name : {"c:\\short.dm", "c:\\tiny.dm"}) {
        SCOPED_TRACE(name);
        std::memset(glyph.glyph_bitmap, 0, sizeof glyph.glyph_bitmap);
        // A lone marker cell shows that a refused file neither clears nor overwrites the old
        // bitmap.
        glyph_cell(200, 200) = 1;
        type_name(name);
        bool shown = false;
        // The text has to be looked for while the prompt waits for its key, as open_matrix_file
        // returns only afterwards. The lambda writes to shown by reference, so shown must outlive
        // the call.
        host.key(ENTER, [&shown] { shown = shows_text(17, 27, "文件模式错! ", 1, 7); });
        EXPECT_EQ(open_matrix_file(), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(ink_cells(), 1);
        EXPECT_EQ(glyph_cell(200, 200), 1);
        EXPECT_TRUE(host.steps.empty());
    }
}

// Two names miss before the third opens: "other" exists only as other.bmp, and "dots.dm" only as
// dots. other.bmp has the full length, so an added extension would open it and change the prompt
// count.
TEST_F(OpenMatrix, NameIsUsedAsTypedAndTheErrorPromptRepeats) {
    std::vector<uint8_t> bytes = matrix_file(4 + 256 * 32);
    bytes[4] = 0x40;
    put_file("dots", bytes);
    put_file("other.bmp", matrix_file(4 + 256 * 32));
    int prompts = 0;
    auto count_prompt = [&prompts] {
        if (shows_text(16, 23, "你的文件不存在!", 1, 7)) ++prompts;
    };
    type_name("c:\\other");  // no extension is added
    host.key(0, count_prompt);
    type_name("c:\\dots.dm");
    host.key(0, count_prompt);
    type_name("c:\\dots");
    EXPECT_EQ(open_matrix_file(), 1);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(glyph_cell(1, 0), 1);
    EXPECT_EQ(ink_cells(), 1);

    // With a second cell set, a count of 2 at the end shows that leaving by Esc, at once or after
    // a missing name, returns 0 and keeps the bitmap.
    glyph_cell(9, 9) = 1;
    host.key(ESC);
    EXPECT_EQ(open_matrix_file(), 0);
    type_name("c:\\none");
    host.key(ESC);
    EXPECT_EQ(open_matrix_file(), 0);
    EXPECT_EQ(ink_cells(), 2);
    EXPECT_TRUE(host.steps.empty());
}

class Background : public ImageScreenTest {};

// Cell (x, y) belongs at view pixel (2x, y * 440 / 256) rounded down, so row 2 lands on 3 and row
// 255 on 438.
TEST_F(Background, InkCellsBecomeDotsOnTheirGridRows) {
    const struct {
        int x, y, px, py;  // grid cell, view pixel
    } cells[] = {{1, 1, 2, 1}, {3, 2, 6, 3}, {255, 255, 510, 438}, {100, 128, 200, 220}};
    for (const auto& c : cells) glyph_cell(c.x, c.y) = 5;  // traced ink counts through the mask
    glyph_cell(50, 60) = 4;                                // masked out
    // The pattern goes down before the snapshot and the drawing, so black pixels inside the view
    // must come from draw_background and any spill outside it shows as a difference.
    ui_test::fill_pattern();
    ui_test::use_work_origin();
    const std::vector<uint8_t> before = ui_test::snapshot();
    draw_background(1, 256, 256);
    for (const auto& c : cells) EXPECT_EQ(gfx::get_pixel(c.px, c.py), 7) << c.x << "," << c.y;
    // This is where the masked-out cell (50, 60) would have its dot: 60 * 440 / 256 = 103.
    EXPECT_EQ(gfx::get_pixel(100, 103), 0);
    EXPECT_EQ(gfx::get_pixel(7, 3), 0);    // odd columns stay black
    EXPECT_EQ(gfx::get_pixel(6, 4), 0);    // rows between grid rows stay black
    EXPECT_EQ(gfx::get_pixel(0, 200), 7);  // the frame
    EXPECT_EQ(gfx::get_pixel(511, 439), 7);
    EXPECT_EQ(gfx::get_pixel(300, 439), 7);
    // The view's 512 by 440 pixels cover physical rows 40 to 479; nothing beyond them may change.
    EXPECT_TRUE(ui_test::same_outside(before, ui_test::snapshot(), 0, 40, 511, 479));
}

// The ink cell would put a dot at (20, 17) if the switch were ignored. The loops stop one pixel
// short of each edge because the frame is still drawn there.
TEST_F(Background, HiddenBackgroundStillBlanksAndFrames) {
    glyph_cell(10, 10) = 1;
    ui_test::fill_pattern();
    ui_test::use_work_origin();
    interaction.show_background = 0;
    draw_background(1, 256, 256);
    for (int y = 1; y < 439; ++y)
        for (int x = 1; x < 511; ++x) ASSERT_EQ(gfx::get_pixel(x, y), 0) << x << "," << y;
    EXPECT_EQ(gfx::get_pixel(0, 0), 7);
}

// The sink must end on the pen held in render_state, which itself stays unchanged. A negative pen
// is no colour to restore, so the sink ends on 7.
TEST_F(Background, PutsThePixelSinksPenBack) {
    const struct {
        int16_t pen_colour;
        int expected_pen;
    } cases[] = {{4, 4}, {0, 0}, {15, 15}, {-1, 7}};
    for (const auto& c : cases) {
        render_state.pen_colour = c.pen_colour;
        // For the negative pen the sink starts at 3, so ending on 7 cannot be mistaken for a
        // colour left untouched.
        gfx::set_colour(c.pen_colour < 0 ? 3 : c.pen_colour);
        draw_background(1, 256, 256);
        EXPECT_EQ(gfx::colour(), c.expected_pen) << c.pen_colour;
        EXPECT_EQ(render_state.pen_colour, c.pen_colour);
    }
}
