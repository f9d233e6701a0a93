/*
 * Checks text output, frame boxes and simple shapes by the pixels they leave. put_text and
 * put_lines take the column before the row and the background before the text colour, while
 * shows_text takes both pairs the other way round, so the same numbers appear swapped between a
 * call and its check. Cells and pixels that must stay untouched are expected to be 0, the colour
 * of the empty screen.
 */
#include "ui/text.h"

#include "ui_fixture.h"

namespace {

using namespace ui_test;

class TextTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Has to follow the base set-up, which leaves the work origin in place; a full-screen
        // viewport makes drawing coordinates equal the physical ones probed below.
        gfx::set_viewport(0, 0, 639, 479);
    }
    // Nothing was written anywhere on the text row.
    static bool row_blank(int row) {
        for (int c = 1; c <= 80; ++c)
            if (!cell_plain(row, c, 0)) return false;
        return true;
    }
};

struct LinesCase {
    const char* text;
    int returned;                   // rows after the start row
    std::vector<const char*> rows;  // what each row from the start shows ("" = nothing)
};

TEST_F(TextTest, PutLinesSplitsAtEachSlash) {
    const LinesCase cases[] = {
        {"a//b", 3, {"a", "", "b"}},    {"ab/", 1, {"ab", ""}},
        {"/ab", 2, {"", "ab"}},         {"", 0, {""}},
        {"消息/框", 2, {"消息", "框"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share their rows, so each needs an empty screen: "ab" left on row 5 would fail
        // the blank first row of "/ab".
        gfx::set_video_mode(18);
        gfx::set_viewport(0, 0, 639, 479);
        // Each slash moves down one row, and a last piece with text counts one more: "a//b" gives
        // 2 + 1 = 3, "ab/" gives 1 + 0 = 1.
        EXPECT_EQ(put_lines(c.text, 10, 5, 7, 1), 5 + c.returned);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            if (c.rows[i][0] == 0)
                EXPECT_TRUE(row_blank(int(5 + i))) << "row " << i;
            else
                EXPECT_TRUE(shows_text(int(5 + i), 10, c.rows[i], 1, 7)) << "row " << i;
        }
    }
}

TEST_F(TextTest, PutLinesCutsARowLongerThanItsBuffer) {
    std::string long_row(60, 'x');
    const std::string text = long_row + "/y";
    EXPECT_EQ(put_lines(text.c_str(), 1, 3, 7, 1), 5);
    // The first 49 characters are kept and the other 11 dropped, not wrapped, so "y" still lands
    // on the next row.
    EXPECT_TRUE(shows_text(3, 1, std::string(49, 'x').c_str(), 1, 7));
    EXPECT_TRUE(cell_plain(3, 50, 0));
    EXPECT_TRUE(shows_text(4, 1, "y", 1, 7));
}

TEST_F(TextTest, ChineseTextTakesOneCellPerByte) {
    put_text("消息框", 10, 3, 1, 7);
    // The three characters before it take two cells each, columns 10 to 15, so A at 16 follows
    // without a gap.
    put_text("A", 16, 3, 1, 7);
    EXPECT_TRUE(shows_text(3, 10, "消息框A", 7, 1));
    EXPECT_TRUE(cell_plain(3, 9, 0));
    EXPECT_TRUE(cell_plain(3, 17, 0));
}

TEST_F(TextTest, AttributeKeepsABrightBackground) {
    // Backgrounds from 8 up need a fourth bit; losing it would turn 15 into 7, and 8 below into 0.
    put_text("W", 3, 2, 15, 4);
    EXPECT_TRUE(shows_text(2, 3, "W", 4, 15));
    put_text("W", 4, 2, 8, 14);
    EXPECT_TRUE(shows_text(2, 4, "W", 14, 8));
}

TEST_F(TextTest, FrameBoxBevelsLightTopLeftAndDarkBottomRight) {
    draw_frame_box(10, 10, 40, 30, 7, 15, 8);
    struct Probe {
        int x, y, colour;
    } probes[] = {
        {10, 10, 15}, {12, 12, 15}, {25, 10, 15}, {10, 20, 15},  // light rings, top and left
        {13, 13, 7},  {25, 20, 7},  {37, 27, 7},                 // fill
        {40, 30, 8},  {38, 28, 8},  {25, 30, 8},  {40, 20, 8},   // dark rings, bottom and right
        {10, 30, 8},  {40, 10, 8},  {12, 28, 8},  {38, 12, 8},   // the corners of each ring
        {9, 10, 0},   {41, 30, 0},  {25, 31, 0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(gfx::physical_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The dark colour is the last one set, in keeping with the dark sides covering the corners
    // they share with the light ones.
    EXPECT_EQ(gfx::colour(), 8);
    EXPECT_EQ(render_state.pen_colour, -1);
}

TEST_F(TextTest, FrameBoxWithOneColourAndBlanking) {
    draw_frame_box(10, 10, 40, 30, 7, 1, 1);
    for (int x = 10; x <= 40; ++x) {
        EXPECT_EQ(gfx::physical_pixel(x, 10), 1);
        EXPECT_EQ(gfx::physical_pixel(x, 30), 1);
    }
    for (int y = 10; y <= 30; ++y) {
        EXPECT_EQ(gfx::physical_pixel(10, y), 1);
        EXPECT_EQ(gfx::physical_pixel(40, y), 1);
    }

    // The pattern gives the blanking something to erase and makes a stray write outside the
    // rectangle show.
    fill_pattern();
    const auto before = snapshot();
    draw_frame_box(10, 10, 40, 30, 0, 0, 0);
    for (int y = 10; y <= 30; ++y)
        for (int x = 10; x <= 40; ++x) ASSERT_EQ(gfx::physical_pixel(x, y), 0) << x << "," << y;
    EXPECT_TRUE(same_outside(before, snapshot(), 10, 10, 40, 30));
}

TEST_F(TextTest, ShapesDrawLineOrBoxAndOnlySetTheColourOtherwise) {
    // Starts at 5 so that the -1 expected below must come from draw_shape.
    render_state.pen_colour = 5;
    draw_shape(SHAPE_LINE, 12, 3, 3, 9, 3);
    EXPECT_EQ(gfx::physical_pixel(3, 3), 12);
    EXPECT_EQ(gfx::physical_pixel(9, 3), 12);
    EXPECT_EQ(gfx::physical_pixel(10, 3), 0);
    EXPECT_EQ(render_state.pen_colour, -1);

    draw_shape(SHAPE_BOX, 6, 20, 20, 22, 24);
    EXPECT_EQ(gfx::physical_pixel(21, 22), 6);
    EXPECT_EQ(gfx::physical_pixel(22, 24), 6);

    const auto before = snapshot();
    // Kind 2 is neither line nor box: no pixel changes, yet colour 9 is still selected.
    draw_shape(2, 9, 0, 0, 100, 100);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(gfx::colour(), 9);
}

}  // namespace
