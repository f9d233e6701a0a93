// Where a click lands: the exact edges of the four hit rectangles.
#include <gtest/gtest.h>

#include "ui/hit_test.h"
#include "input/mouse.h"
#include "ui/menu.h"

namespace {

// The hit functions take no coordinates, so a test places the pointer where they look for it: x in
// mouse_regs.cx and y in mouse_regs.dx. Each check needs this call first, because the registers
// keep the last position set. The casts narrow to 16 unsigned bits, which loses nothing for the
// positions used here, as none is negative.
void pointer_at(int x, int y) {
    mouse_regs.cx = static_cast<uint16_t>(x);
    mouse_regs.dx = static_cast<uint16_t>(y);
}

struct HitCase {
    int x, y;
    // For restore and work, 1 means a hit and -1 a miss; title is the menu number itself, or -1
    // when no title is hit.
    int16_t restore, work, title;
};

TEST(HitTest, RectanglesHaveTheirExactEdges) {
    const HitCase cases[] = {
        // restore button: x 527..615, y 187..215
        {527, 187, 1, -1, -1},
        {615, 215, 1, -1, -1},
        {526, 200, -1, -1, -1},
        {616, 200, -1, -1, -1},
        {560, 186, -1, -1, -1},
        {560, 216, -1, -1, -1},
        // work area: x 1..511, y 41..478
        {1, 41, -1, 1, -1},
        {511, 478, -1, 1, -1},
        {0, 100, -1, -1, -1},
        {512, 100, -1, -1, -1},
        {100, 40, -1, -1, -1},
        {100, 479, -1, -1, -1},
        // menu titles: x 8..136, 168..336, 368..496, 528..624; y 0..16
        {8, 0, -1, -1, 0},
        {136, 16, -1, -1, 0},
        {7, 5, -1, -1, -1},
        {137, 5, -1, -1, -1},
        {168, 5, -1, -1, 1},
        {336, 5, -1, -1, 1},
        {368, 5, -1, -1, 2},
        {496, 5, -1, -1, 2},
        {528, 5, -1, -1, 3},
        {624, 5, -1, -1, 3},
        {625, 5, -1, -1, -1},
        {100, 17, -1, -1, -1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        pointer_at(c.x, c.y);
        // All three functions run on every point, so a point inside one rectangle is also shown to
        // lie outside the other two kinds.
        EXPECT_EQ(hit_restore_button(), c.restore == 1);
        EXPECT_EQ(hit_work_area(), c.work == 1);
        EXPECT_EQ(hit_menu_title(), c.title);
    }
}

TEST(HitTest, MenuItemsShareTheirBoundaryRowWithTheUpperItemWinning) {
    // The file menu's last item reaches its bottom row, 16 below its top.
    const int16_t last = int16_t(menu_table[MENU_FILE].item_count - 1);
    // Item n ends at row 32 + 16 * n: item 0 at 32, item 1 at 48, item 2 at 64. So y 64 still
    // gives item 2 and y 65 gives item 3. Taking the last item from menu_table keeps the bottom
    // cases right when the file menu gets longer.
    const int bottom = 32 + 16 * last;
    const struct {
        int16_t menu;
        int x, y;
        int16_t item;
    } cases[] = {
        {0, 8, 16, 0},    {0, 152, 31, 0},        {0, 100, 32, 0},          {0, 100, 33, 1},
        {0, 7, 20, -1},   {0, 153, 20, -1},       {0, 100, 15, -1},         {0, 100, 64, 2},
        {0, 100, 65, 3},  {0, 100, bottom, last}, {0, 100, bottom + 1, -1}, {1, 168, 20, 0},
        {1, 312, 20, 0},  {1, 313, 20, -1},       {2, 368, 20, 0},          {2, 568, 20, 0},
        {2, 569, 20, -1}, {2, 400, 144, 7},       {3, 528, 20, 0},          {3, 632, 48, 1},
        {3, 600, 49, -1}, {4, 100, 20, -1},       {-1, 100, 20, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << ": " << c.x << "," << c.y);
        pointer_at(c.x, c.y);
        EXPECT_EQ(hit_menu_item(c.menu), c.item);
    }
}

TEST(HitTest, ModesTryTheRectanglesInOrder) {
    // A number that is neither a menu nor an item, so the check after the first two hits shows
    // that those areas leave index untouched.
    int16_t index = -7;
    pointer_at(560, 200);
    EXPECT_EQ(hit_test(HitMode::WorkFocus, index), HitArea::RestoreButton);
    pointer_at(100, 100);
    EXPECT_EQ(hit_test(HitMode::WorkFocus, index), HitArea::WorkArea);
    EXPECT_EQ(index, -7);
    pointer_at(200, 8);
    EXPECT_EQ(hit_test(HitMode::WorkFocus, index), HitArea::MenuTitle);
    EXPECT_EQ(index, 1);
    pointer_at(0, 300);
    EXPECT_EQ(hit_test(HitMode::WorkFocus, index), HitArea::None);

    // In menu focus index works both ways: it goes in as the open menu and comes back as the item
    // hit. Row 40 lies in 33..48, hence item 1. It must be set again before the next call, which
    // would otherwise ask about menu 1; a miss leaves it as it was.
    index = 2;
    pointer_at(400, 40);
    EXPECT_EQ(hit_test(HitMode::MenuFocus, index), HitArea::MenuItem);
    EXPECT_EQ(index, 1);
    index = 2;
    pointer_at(100, 40);  // left of the contour menu
    EXPECT_EQ(hit_test(HitMode::MenuFocus, index), HitArea::None);
    EXPECT_EQ(index, 2);
}

}  // namespace
