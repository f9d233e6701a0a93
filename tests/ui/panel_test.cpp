#include "ui/panel.h"

#include "ui_fixture.h"

namespace {

using namespace ui_test;

using PanelTest = UiTest;

TEST_F(PanelTest, PanelBoxesAndLabels) {
    draw_side_panel();
    struct Probe {
        int x, y, colour;  // physical
    } probes[] = {
        {512, 168, 0},  {639, 479, 15}, {515, 300, 8},  // panel background, sunken
        {526, 186, 15}, {616, 216, 0},  {530, 190, 8},  // restore button, raised
        {524, 240, 0},  {630, 376, 15}, {527, 300, 7},  // hint box
        {524, 392, 0},  {630, 470, 15}, {527, 460, 7},  // numbers box
    };
    for (const Probe& p : probes)
        EXPECT_EQ(gfx::physical_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_TRUE(shows_text(13, 70, "恢复", 4, 8));
    EXPECT_TRUE(shows_text(17, 67, "左钮执行功能", 1, 7));
    EXPECT_TRUE(shows_text(18, 67, "右钮拖动点  ", 1, 7));
    EXPECT_TRUE(shows_text(26, 68, "控制点数目", 4, 7));
    EXPECT_TRUE(shows_text(28, 68, "笔划序号", 4, 7));
    EXPECT_TRUE(shows_text(19, 67, "坐标", 4, 7));
    EXPECT_EQ(render_state.pen_colour, -1);
}

TEST_F(PanelTest, NumbersAreRightAlignedInEightCells) {
    // The number shown is a third of work_len: 987 / 3 = 329, padded with five spaces to fill
    // columns 67 to 74.
    contours.work_len = 987;
    library.lib_index = 12345;
    update_status();
    EXPECT_TRUE(shows_text(27, 67, "     329", 4, 15));
    EXPECT_TRUE(shows_text(29, 67, "   12345", 4, 15));
    contours.work_len = 24;  // a shorter number covers the longer one
    library.lib_index = 1;
    update_status();
    EXPECT_TRUE(shows_text(27, 67, "       8", 4, 15));
    EXPECT_TRUE(shows_text(29, 67, "       1", 4, 15));
    // Column 75 is the ninth cell; still 0, it shows that no number ran past its eight.
    EXPECT_TRUE(cell_plain(27, 75, 0));
}

TEST_F(PanelTest, ContourNumberColourTellsTheSource) {
    library.lib_index = 3;
    // Both indexes start equal, so the first change of source can alter the colour alone, from 4
    // to 5.
    library.traced_index = 3;
    library.contour_source = SRC_LIBRARY;
    update_status();
    EXPECT_TRUE(shows_text(29, 67, "       3", 4, 15));
    library.contour_source = SRC_TRACED;
    update_status();
    EXPECT_TRUE(shows_text(29, 67, "       3", 5, 15));
    library.traced_index = 7;  // the traced number, not the library one
    update_status();
    EXPECT_TRUE(shows_text(29, 67, "       7", 5, 15));
}

TEST_F(PanelTest, StatusTextFollowsTheEditFunction) {
    struct Case {
        int16_t function;
        const char* first;
        const char* second;
    } cases[] = {
        {1, "在当前位置增", "   一个点   "},  {2, "在当前位置删", "   一个点   "},
        {3, "直线到下一点", "            "},  {4, "平滑到下一点", "            "},
        {5, "从下一点平滑", "            "},  {6, "双向平滑    ", "            "},
        {0, "            ", "            "},  {7, "            ", "            "},
        {-1, "            ", "            "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Function 1 fills both rows, so a blank text passes only if its twelve spaces are really
        // written over them.
        interaction.edit_function = 1;  // each text covers the previous one
        update_status();
        interaction.edit_function = c.function;
        update_status();
        EXPECT_TRUE(shows_text(21, 67, c.first, 1, 7));
        EXPECT_TRUE(shows_text(22, 67, c.second, 1, 7));
    }
}

// Three digits each, the kind by the point's segment bits; an empty contour
// (or an active point past its end) leaves the cells blank.
TEST_F(PanelTest, CoordinatesAndKindOfTheActivePoint) {
    struct Case {
        int16_t len, point, x, y;
        uint8_t kind;
        const char* xy;
        const char* name;
        int16_t background;
    } cases[] = {
        {24, 0, 64, 96, SEG_SMOOTH_BOTH, " 64, 96", "双向平滑", 15},
        {24, 21, 255, 0, SEG_LINE, "255,  0", "直线    ", 15},
        {24, 3, 7, 252, SEG_SMOOTH_FORWARD | 0x80, "  7,252", "向前平滑", 15},
        {6, 3, 1, 2, SEG_SMOOTH_BACKWARD, "  1,  2", "向后平滑", 15},
        {0, 0, 64, 96, SEG_LINE, "       ", "        ", 7},
        {6, 6, 64, 96, SEG_LINE, "       ", "        ", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xy);
        contours.work_len = c.len;
        contours.cur_point = c.point;
        contours.cur_x = c.x;
        contours.cur_y = c.y;
        contours.work_contour[c.point] = c.kind;
        update_coordinates();
        EXPECT_TRUE(shows_text(19, 72, c.xy, 4, c.background));
        EXPECT_TRUE(shows_text(20, 71, c.name, 4, c.background));
    }
    clear_coordinates();
    EXPECT_TRUE(shows_text(19, 67, "            ", 4, 7));
    EXPECT_TRUE(shows_text(20, 67, "            ", 4, 7));
}

TEST_F(PanelTest, RestoreButtonPressedAndNormal) {
    draw_side_panel();
    const auto normal = snapshot();
    // Drawn with 0, the edge colours swap, the face goes from 8 to 7 and the label from 4 to 3.
    draw_restore_button(0);
    EXPECT_EQ(gfx::physical_pixel(526, 186), 0);
    EXPECT_EQ(gfx::physical_pixel(616, 216), 15);
    EXPECT_EQ(gfx::physical_pixel(530, 190), 7);
    EXPECT_TRUE(shows_text(13, 70, "恢复", 3, 7));
    draw_restore_button(1);
    EXPECT_EQ(snapshot(), normal);
    draw_restore_button(2);
    EXPECT_EQ(snapshot(), normal);
}

}  // namespace
