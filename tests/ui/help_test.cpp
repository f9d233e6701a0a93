/*
 * Checks the two help pages drawn over a patterned screen. A page returns only once it is closed,
 * so its contents are checked in a callback attached to the queued Enter key, while it is still
 * up. Afterwards the work area must be black and the rest of the screen as in the snapshot taken
 * before.
 */
#include "ui/help.h"

#include "ui_fixture.h"

namespace {

using namespace ui_test;

// The pages over a busy screen: the work area is physical (0, 40)-(511, 479).
class HelpTest : public UiTest {
  protected:
    std::vector<uint8_t> before;
    // The snapshot comes last, so it holds the finished pattern that later comparisons rely on.
    void SetUp() override {
        UiTest::SetUp();
        fill_pattern();
        use_work_origin();
        before = snapshot();
    }
    void expect_black_work_area_only() {
        const auto after = snapshot();
        for (int y = 40; y < 480; ++y)
            for (int x = 0; x < 512; ++x) ASSERT_EQ(after[y * gfx::WIDTH + x], 0) << x << "," << y;
        EXPECT_TRUE(same_outside(before, after, 0, 40, 511, 479));
        EXPECT_EQ(gfx::colour(), 4);
        EXPECT_EQ(render_state.pen_colour, -1);
    }
    // Static, so the lambdas that capture nothing can call it.
    static void expect_panel() {
        EXPECT_EQ(gfx::physical_pixel(0, 40), 15);
        EXPECT_EQ(gfx::physical_pixel(511, 479), 8);
        EXPECT_EQ(gfx::physical_pixel(300, 460), 7);
    }
};

TEST_F(HelpTest, KeyPage) {
    host.key(ENTER, [] {
        expect_panel();
        EXPECT_TRUE(shows_text(5, 18, "热键帮助", 1, 7));
        EXPECT_TRUE(shows_text(7, 5, "Alt_F:     文件管理", 1, 7));
        EXPECT_TRUE(shows_text(22, 5, "m    :     背景切换", 1, 7));
        EXPECT_TRUE(shows_text(26, 5, " 按回车键或鼠标左钮继续!", 1, 7));
        EXPECT_TRUE(shows_text(7, 28, "=或+ :     处理下一个轮廓", 1, 7));
        // The longest line ends at column 62.
        EXPECT_TRUE(shows_text(12, 28, "回车键:    选中菜单项或执行编辑功能", 1, 7));
        // The line has 11 narrow cells and 12 wide characters, 35 cells from column 28, so column
        // 63 is the first free one.
        EXPECT_TRUE(cell_plain(12, 63, 7));
        EXPECT_TRUE(shows_text(17, 28, "shift_键头键:    快速移动控制点", 1, 7));
        EXPECT_TRUE(shows_text(18, 28, "n/N   :    增加字形轮廓", 1, 7));
        EXPECT_TRUE(shows_text(21, 28, "Ctrl_Y:    重做", 1, 7));
        EXPECT_TRUE(cell_plain(22, 28, 7));
        EXPECT_TRUE(shows_text(23, 28, "Ctrl_=/-:   放大/缩小工作区", 1, 7));
        EXPECT_TRUE(shows_text(25, 28, "Ctrl_0:     工作区恢复原大小", 1, 7));
    });
    show_key_help();
    EXPECT_TRUE(host.steps.empty());
    expect_black_work_area_only();
}

TEST_F(HelpTest, MousePage) {
    host.key(ENTER, [] {
        expect_panel();
        EXPECT_TRUE(shows_text(5, 11, "鼠标帮助", 1, 7));
        EXPECT_TRUE(shows_text(8, 5, "左钮:     执行编辑项中当前选中", 1, 7));
        EXPECT_TRUE(shows_text(15, 5, "右钮:     无效", 1, 7));
        EXPECT_TRUE(shows_text(17, 5, "中钮:     按住拖动放大的工作区", 1, 7));
        EXPECT_TRUE(shows_text(19, 5, " 按回车键或鼠标左钮继续!", 1, 7));
        EXPECT_TRUE(cell_plain(26, 5, 7));
    });
    show_mouse_help();
    expect_black_work_area_only();
}

TEST_F(HelpTest, AnyButtonClosesAPageOnRelease) {
    // The button is seen down twice and then up. The page must use up all three readings, which
    // shows that it waits for the release.
    for (int pressed : {2, 3}) {
        SCOPED_TRACE(pressed);
        mouse_driver_reset_state();
        interaction.mouse_present = 1;
        host.buttons = {pressed, pressed, 0};
        show_mouse_help();
        EXPECT_TRUE(host.buttons.empty());
        EXPECT_EQ(mouse_device().buttons, 0);
        expect_black_work_area_only();
        EXPECT_FALSE(mouse_pointer_shown());
    }
}

}  // namespace
