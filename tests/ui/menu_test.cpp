/*
 * Checks the menu table, the rectangles derived from it and the drawing of menus. The geometry
 * tests fix the pixel numbers, and the drawing tests then probe the screen at those places.
 * Opening a menu saves what lies under it and closing puts that back, so tests that open one close
 * it again, except where the run is meant to end.
 */
#include "texts/texts.h"
#include "ui/menu.h"

#include <cstring>

#include "ui/text.h"
#include "ui_fixture.h"

namespace {

using namespace ui_test;

class MenuTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        gfx::set_viewport(0, 0, 639, 639);
    }
};

bool same_rect(const MenuRect& r, int x1, int y1, int x2, int y2) {
    return r.x1 == x1 && r.y1 == y1 && r.x2 == x2 && r.y2 == y2;
}

TEST(MenuTable, TextsHaveTheirByteWidths) {
    const int title_bytes[MENU_COUNT] = {15, 19, 15, 11};
    const int item_bytes[MENU_COUNT] = {14, 14, 24, 8};
    for (int m = 0; m < MENU_COUNT; ++m) {
        EXPECT_EQ(std::strlen(menu_table[m].title_text), size_t(title_bytes[m])) << m;
        // An item may be shorter than the drop: its box is filled before
        // the text is drawn ("按部件组字  " has 12 bytes).
        for (int i = 0; i < menu_table[m].item_count; ++i)
            EXPECT_LE(std::strlen(menu_table[m].item_texts[i]), size_t(item_bytes[m]))
                << m << "/" << i;
        // The first item has the full width of its menu, while the others may be shorter.
        EXPECT_EQ(std::strlen(menu_table[m].item_texts[0]), size_t(item_bytes[m])) << m;
    }
    EXPECT_EQ(std::strlen(texts::EDIT_MENU_TITLE_VARIANTS[0]), 21u);
    for (int k = 1; k < 7; ++k)
        EXPECT_EQ(std::strlen(texts::EDIT_MENU_TITLE_VARIANTS[k]), 20u) << k;
}

TEST(MenuTable, EditTitleFollowsTheVariant) {
    reset_model();
    // After a reset the title comes from the table, 19 bytes long, and not from variant 0, which
    // has 21. Variant 0 has to be set explicitly, as at the end of this test.
    EXPECT_STREQ(menu_title(MENU_EDIT), menu_table[MENU_EDIT].title_text);
    menu_state.edit_title_variant = 3;
    EXPECT_STREQ(menu_title(MENU_EDIT), texts::EDIT_MENU_TITLE_VARIANTS[3]);
    EXPECT_STREQ(menu_title(MENU_FILE), menu_table[MENU_FILE].title_text);
    menu_state.edit_title_variant = 0;
    EXPECT_STREQ(menu_title(MENU_EDIT), texts::EDIT_MENU_TITLE_VARIANTS[0]);
    // The menu state is shared by all tests in the program, so the variant must not stay set.
    reset_model();
}

// The file menu's drop box ends 4 pixels below its last item (16 each).
int file_drop_bottom() { return 16 * (1 + menu_table[MENU_FILE].item_count) + 4; }

TEST(MenuGeometry, RectanglesFromTheTextCells) {
    // Column 2 begins at x 8 and the boxes reach 4 pixels further: the title box runs from 8 - 4 =
    // 4 to 8 + 15 * 8 + 4 = 132. The saved drop area is 8 pixels wider and 16 higher than the box
    // itself.
    EXPECT_TRUE(same_rect(menu_drop_box(MENU_FILE), 4, 16, 148, file_drop_bottom()));
    EXPECT_TRUE(same_rect(menu_item_box(MENU_FILE, 2), 8, 48, 144, 63));
    EXPECT_TRUE(same_rect(menu_title_box(MENU_FILE), 4, 0, 132, 15));
    EXPECT_TRUE(same_rect(menu_title_save_rect(MENU_FILE), 4, 0, 135, 15));
    EXPECT_TRUE(same_rect(menu_title_buffer_rect(MENU_FILE), 4, 0, 140, 15));
    EXPECT_TRUE(same_rect(menu_drop_save_rect(MENU_FILE), 4, 16, 156, file_drop_bottom() + 16));
    // The contour menu: eight items of 24 cells from column 47.
    EXPECT_TRUE(same_rect(menu_title_box(MENU_CONTOURS), 364, 0, 492, 15));
    // 24 cells from x 368 end at 560, plus 4 gives 564. Eight items below the title row end at 16
    // * 9 = 144, plus 4 gives 148.
    EXPECT_TRUE(same_rect(menu_drop_box(MENU_CONTOURS), 364, 16, 564, 148));
    EXPECT_TRUE(same_rect(menu_drop_save_rect(MENU_CONTOURS), 364, 16, 572, 164));
    EXPECT_TRUE(same_rect(menu_item_box(MENU_CONTOURS, 7), 368, 128, 560, 143));
    // The help menu's save rectangle still fits the screen.
    EXPECT_TRUE(same_rect(menu_drop_save_rect(MENU_HELP), 524, 16, 636, 68));
}

TEST_F(MenuTest, MenuBarShowsTheFourTitles) {
    draw_menu_bar();
    EXPECT_EQ(gfx::physical_pixel(0, 0), 3);
    EXPECT_EQ(gfx::physical_pixel(639, 15), 3);
    EXPECT_EQ(gfx::physical_pixel(639, 16), 0);
    for (int m = 0; m < MENU_COUNT; ++m)
        EXPECT_TRUE(shows_text(1, menu_table[m].title_col, menu_table[m].title_text, 15, 3)) << m;
}

TEST_F(MenuTest, OpenFileMenuDrawsBoxFrameAndItems) {
    draw_menu_bar();
    open_menu(MENU_FILE);
    const int b = file_drop_bottom();
    // Points are taken in pairs on both sides of an edge, such as x 132 and 133 for the title box,
    // so a box one pixel too large or small fails.
    struct Probe {
        int x, y, colour;
    } probes[] = {
        {4, 16, 3},      {148, b, 3},   {4, b, 3},
        {148, 16, 3},  // box corners
        {5, 16, 4},      {5, b - 1, 4}, {147, 16, 4},
        {147, b - 1, 4},  // frame lines, no top line
        {60, b - 1, 4},  {60, b, 3},    {140, 17, 3},
        {149, 50, 0},                                  // bottom line; below and outside
        {4, 0, 1},       {132, 15, 1},  {133, 15, 3},  // open title box
    };
    for (const Probe& p : probes)
        EXPECT_EQ(gfx::physical_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_TRUE(shows_text(1, 2, menu_table[0].title_text, 15, 1));
    for (int i = 0; i < menu_table[0].item_count; ++i)
        EXPECT_TRUE(shows_text(2 + i, 2, menu_table[0].item_texts[i], 15, 3)) << i;
    EXPECT_TRUE(menu_is_open());
    close_menu();
    EXPECT_FALSE(menu_is_open());
}

TEST_F(MenuTest, ItemHighlightBoxAndText) {
    draw_menu_bar();
    open_menu(MENU_FILE);
    draw_menu_item(2, 1, MENU_FILE);
    EXPECT_EQ(gfx::physical_pixel(8, 48), 1);
    EXPECT_EQ(gfx::physical_pixel(144, 63), 1);
    // The pixels just outside the item box keep the menu's colour, so the highlight does not spill
    // into the frame or the next item.
    EXPECT_EQ(gfx::physical_pixel(7, 48), 3);
    EXPECT_EQ(gfx::physical_pixel(145, 63), 3);
    EXPECT_EQ(gfx::physical_pixel(144, 64), 3);
    EXPECT_TRUE(shows_text(4, 2, menu_table[0].item_texts[2], 15, 1));
    draw_menu_item(2, 0, MENU_FILE);
    EXPECT_EQ(gfx::physical_pixel(8, 48), 3);
    EXPECT_TRUE(shows_text(4, 2, menu_table[0].item_texts[2], 15, 3));
    close_menu();
}

TEST_F(MenuTest, ItemBeyondTheMenuDrawsNothing) {
    draw_menu_bar();
    const auto before = snapshot();
    // Indices count from 0, so item_count is the first one past the end. The help menu has two
    // items, which makes 2 too large there although it is valid in the file menu.
    draw_menu_item(menu_table[MENU_FILE].item_count, 1, MENU_FILE);
    draw_menu_item(2, 1, MENU_HELP);
    draw_menu_item(-1, 1, MENU_EDIT);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MenuTest, ClosingPutsBackExactlyWhatWasUnder) {
    // Over a pattern, unlike over an even background, a strip put back in the wrong place shows
    // up.
    fill_pattern();
    gfx::set_viewport(0, 0, 639, 639);
    const auto before = snapshot();
    for (int16_t m = 0; m < MENU_COUNT; ++m) {
        SCOPED_TRACE(m);
        open_menu(m);
        draw_menu_item(1, 1, m);
        EXPECT_NE(snapshot(), before);
        // One block holds the pixels under the title and one those under the drop box. Both must
        // be given back on closing, or each opening would lose memory.
        EXPECT_EQ(far_blocks_outstanding(), 2);
        close_menu();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(far_blocks_outstanding(), 0);
    }
}

TEST_F(MenuTest, EditTitleVariantIsDrawnInPlace) {
    draw_menu_bar();
    menu_state.edit_title_variant = 4;
    draw_menu_title(MENU_EDIT, 0);
    EXPECT_TRUE(shows_text(1, 22, texts::EDIT_MENU_TITLE_VARIANTS[4], 15, 3));
    // The other titles are untouched.
    EXPECT_TRUE(shows_text(1, 47, menu_table[2].title_text, 15, 3));
}

TEST_F(MenuTest, OutOfMemoryStopsTheRun) {
    // Running out of memory ends the process, so this has to happen in a child; otherwise the test
    // program itself would stop. The output is compared exactly, with no newline after it.
    const ChildResult r = run_in_child([] {
        gfx::set_viewport(0, 0, 639, 639);
        far_fail_next_allocation();
        open_menu(MENU_CONTOURS);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "No memoey!");
}

}  // namespace
