// The main loop's key table and its way out through the save question.
#include <gtest/gtest.h>

#include <vector>

#include "core/command_codes.h"
#include "core/editor.h"
#include "input/event_host.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/model.h"

namespace {

using core_test::bios_char;
using core_test::BIOS_ENTER;
using core_test::BIOS_ESC;
using core_test::bios_extended;
using core_test::EditorTest;
using core_test::row_of_points;
using core_test::set_work_contour;
using core_test::work_points;

// Queues key codes on the scripted host, runs main_loop until it returns, then reads the shared
// model state (contours, interaction, menu_state, library) to see what the keys did. The loop has
// to use up the exact list of steps: too few keys makes it throw, and a key left over fails the
// run. That makes the exit question a detector for edits, because a test that supplies no answer
// also proves that nothing unstored was left. Points are three bytes each (kind, x, y), so
// cur_point is a byte offset and the second point is 3.
class MainLoop : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        use_mouse(false);  // keyboard only: the loop never waits on the pointer
    }
    // Runs the loop on the keys, then q (and the answer to the exit
    // question that unstored edits bring up, when given); fails if it waits
    // for more.
    int16_t run_keys(const std::vector<uint16_t>& keys, bool add_quit = true, uint16_t answer = 0) {
        for (uint16_t k : keys) host.key(k);
        if (add_quit) host.key(bios_char('q'));
        if (answer) host.key(answer);
        int16_t result = 0;
        EXPECT_NO_THROW(result = main_loop());
        EXPECT_TRUE(host.steps.empty()) << "keys left over";
        return result;
    }
    // Keeps cur_x and cur_y in step with cur_point. The arrow keys start from this cursor
    // position, so setting the offset alone would move the point from a stale place.
    void activate(int16_t p) {
        contours.cur_point = p;
        contours.cur_x = contours.work_contour[p + 1];
        contours.cur_y = contours.work_contour[p + 2];
    }
};

struct WalkCase {
    const char* name;
    int points;
    int16_t from;
    int16_t key;
    bool shift;
    int16_t expected;
};

// The shifted cases fit a stride of five points that wraps as often as needed. From offset 18
// (index 6 of 7), 6 + 5 = 11 wraps to index 4, offset 12. With two points, 0 - 5 = -5 has to wrap
// more than once to reach index 1, offset 3.
TEST_F(MainLoop, PointKeysWalkTheContour) {
    const WalkCase cases[] = {
        {"Shift+PgUp on two points", 2, 0, KEY_PGUP, true, 3},
        {"Shift+PgDn on seven points", 7, 18, KEY_PGDN, true, 12},
        {"PgUp from the first point", 5, 0, KEY_PGUP, false, 12},
        {"PgDn from the last point", 5, 12, KEY_PGDN, false, 0},
        {"Home", 5, 9, KEY_HOME, false, 0},
        {"End goes to the first point too", 5, 9, KEY_END, false, 0},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        set_work_contour(row_of_points(c.points));
        activate(c.from);
        set_shift(c.shift);
        // No answer is queued, so a selection that counted as an unstored edit would leave the
        // loop waiting at the exit question.
        run_keys({bios_extended(c.key)});
        set_shift(false);
        EXPECT_EQ(contours.cur_point, c.expected);
        EXPECT_EQ(contours.cur_x, contours.work_contour[c.expected + 1]);
        EXPECT_EQ(contours.undo_len, 0) << "a selection is no edit";
    }
}

// Start and result of one arrow key press. A negative expected_x also tells the test to queue no
// answer to the exit question.
struct MoveCase {
    const char* name;
    int16_t key;
    bool shift;
    int16_t x, y;
    int16_t expected_x, expected_y;  // -1: no move at all
};

TEST_F(MainLoop, ArrowKeysMoveTheActivePointWithinTheirBounds) {
    const MoveCase cases[] = {
        {"Shift+Up at 3", KEY_UP, true, 50, 3, 50, 0},
        {"Up at 0", KEY_UP, false, 50, 0, -1, -1},
        {"Up", KEY_UP, false, 50, 9, 50, 8},
        {"Down at 252", KEY_DOWN, false, 50, 252, 50, 253},
        {"Down at 253", KEY_DOWN, false, 50, 253, -1, -1},
        {"Shift+Down at 250", KEY_DOWN, true, 50, 250, 50, 252},
        {"Shift+Alt+I at 250", KEY_ALT_I, true, 50, 250, 50, 252},
        {"Shift+Alt+I at 253", KEY_ALT_I, true, 50, 253, -1, -1},
        {"Left at 0", KEY_LEFT, false, 0, 50, -1, -1},
        {"Shift+Left at 5", KEY_LEFT, true, 5, 50, 0, 50},
        {"Right at 252", KEY_RIGHT, false, 252, 50, 253, 50},
        {"Shift+Right at 250", KEY_RIGHT, true, 250, 50, 252, 50},
        {"Right at 253", KEY_RIGHT, false, 253, 50, -1, -1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        set_work_contour({{SEG_LINE, static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y)},
                          {SEG_LINE, 120, 120}});
        activate(0);
        set_shift(c.shift);
        run_keys({bios_extended(c.key)}, true, c.expected_x < 0 ? 0 : bios_char('n'));
        set_shift(false);
        if (c.expected_x < 0) {
            EXPECT_EQ(contours.undo_len, 0) << "no command ran";
            EXPECT_EQ(contours.cur_x, c.x);
            EXPECT_EQ(contours.cur_y, c.y);
        } else {
            // The undo copy is the contour before the move: two points of three bytes.
            EXPECT_EQ(contours.undo_len, 6);
            EXPECT_EQ(contours.cur_x, c.expected_x);
            EXPECT_EQ(contours.cur_y, c.expected_y);
            EXPECT_EQ(contours.work_contour[1], c.expected_x);
            EXPECT_EQ(contours.work_contour[2], c.expected_y);
        }
        EXPECT_EQ(interaction.edit_function, 0);
    }
}

// Each case starts with the focus on a menu, so the final FOCUS_WORK proves that the key itself
// brings the focus back. The choice has to agree in three places: the function Enter will run, the
// item remembered for menu 1, and the title variant of that menu. The length of 24 is the
// untouched start contour of eight points.
TEST_F(MainLoop, EditFunctionKeysChooseWithoutEditing) {
    const struct {
        int16_t key;
        int16_t function;
    } cases[] = {{KEY_INSERT, CMD_ADD_POINT},
                 {KEY_DELETE, CMD_DELETE_POINT},
                 {KEY_ALT_L, CMD_SET_LINE},
                 {KEY_ALT_S, CMD_SET_SMOOTH_FORWARD},
                 {KEY_ALT_I, CMD_SET_SMOOTH_BACKWARD},
                 {KEY_ALT_A, CMD_SET_SMOOTH_BOTH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        fresh_model();
        interaction.input_focus = FOCUS_MENU;
        run_keys({bios_extended(c.key)});
        EXPECT_EQ(interaction.edit_function, c.function);
        EXPECT_EQ(menu_state.remembered_item[1], c.function);
        EXPECT_EQ(menu_state.edit_title_variant, c.function);
        EXPECT_EQ(interaction.input_focus, FOCUS_WORK);
        EXPECT_EQ(contours.work_len, 24);
        EXPECT_EQ(contours.undo_len, 0);
    }
}

TEST_F(MainLoop, EnterCarriesOutTheChosenFunctionOnlyInTheWorkArea) {
    // Alt+L then Enter: the active point becomes a line.
    activate(0);
    run_keys({bios_extended(KEY_ALT_L), BIOS_ENTER}, true, bios_char('n'));
    EXPECT_EQ(contours.work_contour[0], SEG_LINE);

    // No function chosen: Enter does nothing.
    fresh_model();
    activate(0);
    run_keys({BIOS_ENTER});
    EXPECT_EQ(contours.undo_len, 0);

    // Focus on a menu: Enter does nothing either.
    fresh_model();
    activate(0);
    // Set directly instead of by the Delete key, because that key would also return the focus to
    // the work area and Enter would then delete the point.
    interaction.edit_function = CMD_DELETE_POINT;
    interaction.input_focus = FOCUS_MENU;
    run_keys({BIOS_ENTER});
    EXPECT_EQ(contours.work_len, 24);
}

// Offset 21 is the last of the eight start points. The first Enter inserts at 24 and makes that
// point active, so the second inserts at 27; both copy the position (96, 64). Ten points give the
// length 30.
TEST_F(MainLoop, InsertThenEnterAddsAPointOnTheActiveOne) {
    activate(21);
    run_keys({bios_extended(KEY_INSERT), BIOS_ENTER, BIOS_ENTER}, true, bios_char('n'));
    ASSERT_EQ(contours.work_len, 30);
    // Without a mouse the new points lie on the old active point, behind it.
    EXPECT_EQ(contours.cur_point, 27);
    EXPECT_EQ(contours.work_contour[25], 96);
    EXPECT_EQ(contours.work_contour[28], 96);
    EXPECT_EQ(contours.work_contour[29], 64);
}

TEST_F(MainLoop, UnknownKeysAndShiftMinusDoNothing) {
    // Taken before the loop runs, as the comparison needs the points of the start contour.
    const auto before = work_points();
    run_keys({bios_char('_'), bios_char('x'), bios_extended(0x3B00), bios_char('1')});
    EXPECT_EQ(work_points(), before);
    EXPECT_EQ(contours.undo_len, 0);
    EXPECT_EQ(bells(), 0);
}

TEST_F(MainLoop, BackgroundToggleFlipsTheFlag) {
    run_keys({bios_char('m')});
    EXPECT_EQ(interaction.show_background, 0);
    // Runs on the model the first loop left behind, without fresh_model, so the flag starts at 0
    // and the capital letter has to turn it back on.
    run_keys({bios_char('M')});
    EXPECT_EQ(interaction.show_background, 1);
}

TEST_F(MainLoop, QuitWithoutChangesAsksNothing) {
    // The tested key ends the loop itself, so run_keys is told not to add its own q, which would
    // be left over.
    for (char q : {'q', 'Q'}) {
        fresh_model();
        EXPECT_EQ(run_keys({bios_char(q)}, false), 1);
    }
    // An empty library counts as nothing to save.
    fresh_model();
    library.lib_modified = 1;
    library.lib_count = 0;
    EXPECT_EQ(run_keys({bios_extended(KEY_ALT_F4)}, false), 1);
}

// The steps are queued by hand, since the information box must be answered between s and Alt+F4
// and each answer carries a check that the question is on the screen. Down then moves the first
// point from y 96 to 97, which shows that Esc really resumed editing. Answering n leaves
// lib_modified at 1, as nothing was saved.
TEST_F(MainLoop, QuitAfterAStoreAsksAndEscGoesBackToEditing) {
    activate(0);
    auto asked = [] { EXPECT_TRUE(core_test::shows_text(17, 23, "编辑内容已改!")); };
    host.key(bios_char('s'));
    expect_info("该笔划已存! ");
    host.key(bios_extended(KEY_ALT_F4));
    host.key(BIOS_ESC, asked);
    host.key(bios_extended(KEY_DOWN));  // still editing
    host.key(bios_char('Q'));
    host.key(bios_char('n'), asked);
    int16_t result = 0;
    EXPECT_NO_THROW(result = main_loop());
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(contours.cur_y, 97);
    EXPECT_EQ(library.lib_modified, 1);
}

// Esc closes the menu and gives the focus back, but active_menu keeps the last one open, which is
// what the test reads. From menu 0, Left wraps to 3 and a second Left reaches 2.
TEST_F(MainLoop, MenuKeysOpenTheirMenus) {
    const struct {
        int16_t key;
        int16_t menu;
    } cases[] = {{KEY_ALT_F, 0}, {KEY_ALT_E, 1}, {KEY_ALT_O, 2}, {KEY_ALT_H, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        fresh_model();
        run_keys({bios_extended(c.key), BIOS_ESC});
        EXPECT_EQ(interaction.active_menu, c.menu);
        EXPECT_EQ(interaction.input_focus, FOCUS_WORK);
    }
    // Left and Right inside a menu hand over to the neighbour, wrapping.
    fresh_model();
    run_keys(
        {bios_extended(KEY_ALT_F), bios_extended(KEY_LEFT), bios_extended(KEY_LEFT), BIOS_ESC});
    EXPECT_EQ(interaction.active_menu, 2);
    EXPECT_EQ(interaction.input_focus, FOCUS_WORK);
    EXPECT_EQ(contours.undo_len, 0) << "Left moved no point";
}

}  // namespace
