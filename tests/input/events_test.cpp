// The event stream: keys before the pointer, clicks turned into key codes,
// and pointer motion activating the nearest point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "input/event_host.h"
#include "input/events.h"
#include "input/key_codes.h"
#include "model/model.h"
#include "render/raster.h"
#include "ui/menu.h"

namespace {

using core_test::bios_char;
using core_test::EditorTest;
using core_test::set_work_contour;

class Events : public EditorTest {
  protected:
    int16_t next_event(int16_t menu = 0) {
        int16_t code = -1;
        EXPECT_NO_THROW(code = get_event(menu));
        return code;
    }
    void click(int x, int y) {
        host.mouse(x, y, 1);
        host.mouse(x, y, 0);
    }
};

TEST_F(Events, ExtendedKeysReadAsScanCodeTimes256) {
    host.key(0x4900);
    host.key(bios_char('+'));
    host.key(0x6B00);
    EXPECT_EQ(next_event(), KEY_PGUP);
    EXPECT_EQ(next_event(), '+');
    EXPECT_EQ(next_event(), KEY_ALT_F4);
}

TEST_F(Events, AKeyPressedWhileTheLeftButtonIsHeldComesFirst) {
    mouse_device().x = 200;
    mouse_device().y = 300;
    mouse_device().buttons = 1;
    keyboard_push(bios_char('a'));
    EXPECT_EQ(next_event(), 'a');
    host.mouse(200, 300, 1);
    host.mouse(200, 300, 0);
    EXPECT_EQ(next_event(), KEY_ENTER);
}

TEST_F(Events, LeftClicksInTheWorkFocusBecomeKeys) {
    const struct {
        const char* name;
        int x, y;
        int16_t code;
    } cases[] = {
        {"work area", 200, 300, KEY_ENTER},
        {"work area corner", 1, 41, KEY_ENTER},
        {"left edge", 0, 300, 0},
        {"right edge", 512, 300, 0},
        {"top edge", 200, 40, 0},
        {"restore button", 560, 200, KEY_ALT_R},
        {"file title", 8, 0, KEY_ALT_F},
        {"edit title", 300, 10, KEY_ALT_E},
        {"contour title", 496, 16, KEY_ALT_O},
        {"help title", 624, 8, KEY_ALT_H},
        {"side panel", 600, 400, 0},
        {"between titles", 150, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(c.x, c.y);
        EXPECT_EQ(next_event(), c.code);
        EXPECT_TRUE(host.steps.empty());
    }
    // A click in the work area is no motion afterwards.
    EXPECT_EQ(contours.mouse_x, 1);
    EXPECT_EQ(contours.mouse_y, 41);
}

TEST_F(Events, TheRestoreButtonCountsWhereItWasPressed) {
    host.mouse(560, 200, 1);
    host.mouse(100, 300, 1);  // dragged off while held
    host.mouse(100, 300, 0);
    EXPECT_EQ(next_event(), KEY_ALT_R);
    EXPECT_TRUE(host.steps.empty());
}

TEST_F(Events, ClicksWithAMenuOpen) {
    interaction.input_focus = FOCUS_MENU;
    const struct {
        const char* name;
        int16_t menu;
        int x, y;
        int16_t code, item;
    } cases[] = {
        {"item 1 of the file menu", 0, 100, 40, KEY_ENTER, 1},
        {"the shared row belongs to item 0", 0, 100, 32, KEY_ENTER, 0},
        {"last contour item", 2, 400, 140, KEY_ENTER, 7},
        {"outside the items", 0, 300, 300, KEY_ESC, -1},
        {"another menu's title", 0, 300, 8, KEY_ESC, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menu_state.menu_cur_item = menu_state.menu_prev_item = 5;
        click(c.x, c.y);
        EXPECT_EQ(next_event(c.menu), c.code);
        EXPECT_EQ(menu_state.menu_cur_item, c.item >= 0 ? c.item : 5);
        EXPECT_EQ(menu_state.menu_prev_item, c.item >= 0 ? c.item : 5);
    }
    // The right button, both buttons and motion do nothing while a menu is
    // open: the key behind them is the next event.
    host.mouse(100, 40, 2);
    host.mouse(120, 60, 3);
    host.mouse(130, 70, 0);
    host.key(bios_char('x'));
    EXPECT_EQ(next_event(0), 'x');
    EXPECT_EQ(contours.cur_point, 0);
}

TEST_F(Events, MotionActivatesTheNearestPoint) {
    set_work_contour(core_test::square());
    contours.cur_x = 40;
    contours.cur_y = 40;
    int16_t sx = 0, sy = 0;
    grid_to_screen(sx, sy, 195, 190);
    host.mouse(sx, sy, 0);
    EXPECT_EQ(next_event(), 0);
    EXPECT_EQ(contours.cur_point, 6);
    EXPECT_EQ(contours.cur_x, 200);
    EXPECT_EQ(contours.cur_y, 200);
    // The motion reference becomes the point's own screen position, while
    // the pointer stays where the user put it.
    int16_t point_x = 0, point_y = 0;
    grid_to_screen(point_x, point_y, 200, 200);
    EXPECT_EQ(contours.mouse_x, point_x);
    EXPECT_EQ(contours.mouse_y, point_y);
    EXPECT_EQ(mouse_driver_x(), sx);
    EXPECT_EQ(mouse_driver_y(), sy);

    // Over the side panel, far right of the grid: the right-hand points are
    // nearest, measured from outside the grid.
    host.mouse(630, 60, 0);
    EXPECT_EQ(next_event(), 0);
    EXPECT_EQ(contours.cur_point, 9);

    // Equal distances keep the earlier point.
    grid_to_screen(sx, sy, 40, 120);
    host.mouse(sx, sy, 0);
    int16_t gx = 0, gy = 0;
    screen_to_grid(sx, sy, gx, gy);
    ASSERT_EQ(gy - 40, 200 - gy) << "the test needs a point midway";
    EXPECT_EQ(next_event(), 0);
    EXPECT_EQ(contours.cur_point, 0);
}

TEST_F(Events, NoMotionNoEvent) {
    set_work_contour(core_test::square());
    contours.mouse_x = 300;
    contours.mouse_y = 300;
    host.mouse(300, 300, 0);
    host.mouse(300, 300, 0);
    host.key(bios_char('k'));
    EXPECT_EQ(next_event(), 'k');
    EXPECT_EQ(contours.cur_point, 0);
    EXPECT_EQ(contours.cur_x, 0);
}

TEST_F(Events, MotionOverAnEmptyContourRunsNoCommand) {
    contours.work_len = 0;
    contours.cur_x = 33;
    host.mouse(300, 300, 0);
    EXPECT_EQ(next_event(), 0);
    EXPECT_EQ(contours.cur_point, 0);
    EXPECT_EQ(contours.cur_x, 33);
}

TEST_F(Events, WithoutAMouseOnlyTheKeyboardIsRead) {
    use_mouse(false);
    host.key(bios_char('z'));
    EXPECT_EQ(next_event(), 'z');
    EXPECT_EQ(host.pointer_reads, 0);
}

// What the stream reports upward goes through the installed hooks only: each
// at its moment, with the model already showing the change.
struct HookLog {
    static inline std::vector<std::string> calls;
};

TEST_F(Events, PointerActionsReportThroughTheHooks) {
    EventHooks hooks = editor_event_hooks();
    hooks.draw_restore_button = [](int16_t state) {
        HookLog::calls.push_back("restore " + std::to_string(state));
    };
    hooks.point_chosen = [] {
        HookLog::calls.push_back("chosen " + std::to_string(contours.cur_point));
    };
    hooks.point_dragged = [] {
        HookLog::calls.push_back("dragged " + std::to_string(contours.cur_x) + "," +
                                 std::to_string(contours.cur_y));
    };
    set_event_hooks(hooks);
    HookLog::calls.clear();
    set_work_contour(core_test::square());
    int16_t sx = 0, sy = 0;
    grid_to_screen(sx, sy, 195, 190);
    host.mouse(sx, sy, 0);
    EXPECT_EQ(next_event(), 0);
    click(560, 200);
    EXPECT_EQ(next_event(), KEY_ALT_R);
    // A right drag: one report per place the point takes.
    host.mouse(sx, sy, 2);
    host.mouse(100, 300, 2);
    host.mouse(102, 300, 2);
    host.mouse(102, 300, 0);
    EXPECT_EQ(next_event(), 0);
    EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"chosen 6", "restore 0", "restore 1",
                                                        "dragged 50,151", "dragged 51,151"}));

    // Without hooks: motion still chooses the point, but nobody is told, and
    // a click lies nowhere.
    set_event_hooks(EventHooks{});
    HookLog::calls.clear();
    contours.cur_point = 0;
    host.mouse(sx + 1, sy, 0);
    EXPECT_EQ(next_event(), 0);
    EXPECT_EQ(contours.cur_point, 6);
    click(560, 200);
    EXPECT_EQ(next_event(), 0);
    EXPECT_TRUE(HookLog::calls.empty());
}

}  // namespace
