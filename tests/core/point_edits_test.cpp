// The command frame and the point edits: insertion, deletion, segment kinds,
// moves, selection and restore.
#include <gtest/gtest.h>

#include "core/command_codes.h"
#include "core/commands.h"
#include "input/event_host.h"
#include "input/key_codes.h"
#include "model/model.h"
#include "platform/mouse_driver.h"
#include "render/raster.h"

namespace {

using core_test::EditorTest;
using core_test::set_work_contour;
using core_test::work_points;

using PointEdits = EditorTest;

// Sets up a small contour, sends one code through run_command and compares the points, the active
// point and the undo copy with values worked out by the test. An edit first copies the contour to
// the undo buffer, then changes the point at cur_point, a byte offset that is three times the
// point's index. Restore swaps the two buffers, so it also undoes itself. Commands that are
// refused, find an empty contour or only select a point must leave the undo copy as it was.
struct AddCase {
    const char* name;
    uint8_t active_kind;
    int16_t cur_point;
    bool mouse;
    uint8_t expected_kind;
};

// The new point inherits the active kind only when that byte is exactly SEG_SMOOTH_BOTH; the other
// kinds tried here, the one with the fit mark included, give a line. Inserting after offset 9 puts
// the point at index 4, the end of the square, and makes 12 the active offset.
TEST_F(PointEdits, AddPointInsertsBehindTheActivePoint) {
    const AddCase cases[] = {
        {"after the last point, smooth both kept", SEG_SMOOTH_BOTH, 9, false, SEG_SMOOTH_BOTH},
        {"line", SEG_LINE, 0, false, SEG_LINE},
        {"forward smooth becomes line", SEG_SMOOTH_FORWARD, 3, false, SEG_LINE},
        {"backward smooth becomes line", SEG_SMOOTH_BACKWARD, 6, false, SEG_LINE},
        {"fit mark on smooth both is not exactly 3", KIND_FIT_MARK | SEG_SMOOTH_BOTH, 3, false,
         SEG_LINE},
        {"with a mouse the point lands at the pointer", SEG_SMOOTH_BOTH, 3, true, SEG_SMOOTH_BOTH},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        use_mouse(c.mouse);
        auto before = core_test::square();
        before[c.cur_point / 3].kind = c.active_kind;
        set_work_contour(before);
        contours.cur_point = c.cur_point;
        contours.cur_x = before[c.cur_point / 3].x;
        contours.cur_y = before[c.cur_point / 3].y;
        contours.mouse_x = 301;
        contours.mouse_y = 207;
        // Without a mouse the new point takes the cursor position. With one, screen_to_grid turns
        // the pointer position into the expected grid values, so the test follows the same
        // conversion as the editor.
        int16_t gx = contours.cur_x, gy = contours.cur_y;
        if (c.mouse) screen_to_grid(301, 207, gx, gy);

        run_command(CMD_ADD_POINT);

        auto expected = before;
        expected.insert(
            expected.begin() + c.cur_point / 3 + 1,
            control_point{c.expected_kind, static_cast<uint8_t>(gx), static_cast<uint8_t>(gy)});
        EXPECT_EQ(work_points(), expected);
        EXPECT_EQ(contours.cur_point, c.cur_point + 3);
        EXPECT_EQ(contours.cur_x, gx);
        EXPECT_EQ(contours.cur_y, gy);
        // The undo copy holds the contour as it was.
        EXPECT_EQ(contours.undo_len, 12);
        // Reads the raw undo bytes as four three-byte points, to compare the content as well as
        // the length.
        EXPECT_EQ(
            std::vector<control_point>(reinterpret_cast<control_point*>(contours.undo_contour),
                                       reinterpret_cast<control_point*>(contours.undo_contour) + 4),
            before);
    }
}

TEST_F(PointEdits, AddPointStopsAtTheLargestContour) {
    // One short of the limit is still accepted.
    set_work_contour(core_test::row_of_points(MAX_CONTOUR_POINTS - 1));
    contours.cur_point = 0;
    run_command(CMD_ADD_POINT);
    ASSERT_EQ(contours.work_len, MAX_CONTOUR_BYTES);

    // At the limit the insertion is refused and nothing changes, the undo
    // copy included.
    const auto full = work_points();
    set_work_contour(core_test::square());
    // Starts from 0 so that the 12 found at the end can only come from the deletion below.
    contours.undo_len = 0;
    run_command(CMD_DELETE_POINT);  // leaves a recognisable undo copy of 4 points
    // Replaces the working contour but leaves the undo copy alone. Had the refused insertion
    // copied first, undo_len would become MAX_CONTOUR_BYTES instead of staying 12, so the limit
    // must be tested before the copy is made.
    set_work_contour(full);
    contours.cur_point = 3;
    const int16_t cur_x = contours.cur_x;
    expect_error("该笔划越界! ");
    run_command(CMD_ADD_POINT);
    EXPECT_EQ(work_points(), full);
    EXPECT_EQ(contours.cur_point, 3);
    EXPECT_EQ(contours.cur_x, cur_x);
    EXPECT_EQ(contours.undo_len, 12);
    EXPECT_EQ(bells(), 11);
    EXPECT_TRUE(host.steps.empty());
}

struct DeleteCase {
    const char* name;
    int points;
    int16_t cur_point;
    int expected_points;
    int16_t expected_cur;
};

// Going to the previous point wraps at the start: with offset 0 of five points deleted, four
// remain and the last lies at offset 9. A contour never loses its only point this way, which keeps
// cur_point on a real point.
TEST_F(PointEdits, DeletePointMakesThePreviousPointActive) {
    const DeleteCase cases[] = {
        {"first of five: the last becomes active", 5, 0, 4, 9},
        {"middle", 5, 6, 4, 3},
        {"last of five", 5, 12, 4, 9},
        {"the only point stays", 1, 0, 1, 0},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        auto before = core_test::row_of_points(c.points);
        set_work_contour(before);
        contours.cur_point = c.cur_point;
        run_command(CMD_DELETE_POINT);

        auto expected = before;
        if (c.points > 1) expected.erase(expected.begin() + c.cur_point / 3);
        EXPECT_EQ(work_points(), expected);
        EXPECT_EQ(contours.cur_point, c.expected_cur);
        // Looks up the position in the contour after the deletion, as cur_x and cur_y must follow
        // the new active point and not the deleted one.
        EXPECT_EQ(contours.cur_x, expected[c.expected_cur / 3].x);
        EXPECT_EQ(contours.cur_y, expected[c.expected_cur / 3].y);
    }
}

// The command codes run in the order of the kinds, three higher: CMD_SET_LINE is 3 and writes kind
// 0. The points start with the fit mark set, so the comparison also shows that the mark is dropped
// from the edited point and kept on the others.
TEST_F(PointEdits, SetKindWritesTheWholeKindByte) {
    for (int16_t code = CMD_SET_LINE; code <= CMD_SET_SMOOTH_BOTH; ++code) {
        SCOPED_TRACE(code);
        fresh_model();
        auto before = core_test::square(KIND_FIT_MARK | SEG_SMOOTH_FORWARD);
        set_work_contour(before);
        contours.cur_point = 6;
        run_command(code);
        auto expected = before;
        expected[2].kind = static_cast<uint8_t>(code - 3);
        EXPECT_EQ(work_points(), expected);
        EXPECT_EQ(contours.undo_len, 12);
    }
}

// The values set on each pass are markers. A command that took an undo copy would turn 24 into 0,
// a restore would bring 24 bytes into the working contour, and drawing would advance the picture
// generation. Restore is therefore refused too when the working contour is empty, even though the
// undo copy is not.
TEST_F(PointEdits, EditsOnAnEmptyContourDoNothing) {
    for (int16_t code : {CMD_ADD_POINT, CMD_DELETE_POINT, CMD_SET_LINE, CMD_SET_SMOOTH_BOTH,
                         CMD_MOVE_POINT, CMD_SELECT_POINT, CMD_RESTORE, CMD_FIT_CONTOUR}) {
        SCOPED_TRACE(code);
        contours.work_len = 0;
        contours.undo_len = 24;
        contours.cur_x = 17;
        const uint64_t picture = gfx::picture_generation();
        run_command(code);
        EXPECT_EQ(contours.work_len, 0);
        EXPECT_EQ(contours.undo_len, 24);
        EXPECT_EQ(contours.cur_x, 17);
        EXPECT_EQ(gfx::picture_generation(), picture);
    }
}

// The codes include zero, a negative one, gaps between commands and a large value. The same square
// serves for the whole list, so a change made by one code would also show in the passes after it.
TEST_F(PointEdits, CodesWithoutACommandChangeNothing) {
    set_work_contour(core_test::square());
    for (int16_t code : {0, 9, 12, 14, 17, 23, 28, -3, 0x1300}) {
        SCOPED_TRACE(code);
        run_command(code);
        EXPECT_EQ(work_points(), core_test::square());
        EXPECT_EQ(contours.undo_len, 0);
    }
    EXPECT_EQ(bells(), 0);
}

// The command takes the new position from cur_x and cur_y and uses last_key only to decide whether
// the mouse pointer follows. After an arrow key it must follow, or the pointer would stay behind
// at the old place; after other keys it stays at (5, 7).
TEST_F(PointEdits, MovePointWritesTheCursorAndTheArrowKeysMoveThePointer) {
    for (int16_t key : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, int16_t(0), KEY_PGDN}) {
        SCOPED_TRACE(key);
        fresh_model();
        mouse_move_to(5, 7);
        set_work_contour(core_test::square());
        contours.cur_point = 3;
        contours.cur_x = 77;
        contours.cur_y = 0x1FF;  // only the low byte reaches the point
        interaction.last_key = key;
        run_command(CMD_MOVE_POINT);
        auto expected = core_test::square();
        expected[1].x = 77;
        expected[1].y = 0xFF;
        EXPECT_EQ(work_points(), expected);
        EXPECT_EQ(contours.undo_len, 12);
        const bool follows =
            key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT;
        int16_t sx = 0, sy = 0;
        // Gets the full 0x1FF, not the low byte stored in the point, so the result can lie off the
        // screen. The limits 639 and 479 are the last column and row, where the driver stops the
        // pointer.
        grid_to_screen(sx, sy, 77, 0x1FF);
        EXPECT_EQ(mouse_driver_x(), follows ? std::min<int>(sx, 639) : 5);
        EXPECT_EQ(mouse_driver_y(), follows ? std::min<int>(sy, 479) : 7);
    }
}

// Offset 6 is the third point of the square, at (200, 200). The cursor and contours.mouse_x and
// mouse_y are updated for every key tried, while the driver's pointer moves for the four point
// keys alone.
TEST_F(PointEdits, SelectPointMovesThePointerOnlyForThePointKeys) {
    for (int16_t key : {KEY_PGUP, KEY_PGDN, KEY_HOME, KEY_END, int16_t(0), KEY_UP}) {
        SCOPED_TRACE(key);
        fresh_model();
        mouse_move_to(5, 7);
        set_work_contour(core_test::square());
        contours.cur_point = 6;
        interaction.last_key = key;
        run_command(CMD_SELECT_POINT);
        EXPECT_EQ(contours.cur_x, 200);
        EXPECT_EQ(contours.cur_y, 200);
        int16_t sx = 0, sy = 0;
        grid_to_screen(sx, sy, 200, 200);
        EXPECT_EQ(contours.mouse_x, sx);
        EXPECT_EQ(contours.mouse_y, sy);
        const bool moves = key != 0 && key != KEY_UP;
        EXPECT_EQ(mouse_driver_x(), moves ? sx : 5);
        EXPECT_EQ(mouse_driver_y(), moves ? sy : 7);
        EXPECT_EQ(contours.undo_len, 0);  // selecting is no edit
    }
}

TEST_F(PointEdits, RestoreSwapsAndASecondRestoreBringsTheEditBack) {
    set_work_contour(core_test::square());
    contours.cur_point = 3;
    run_command(CMD_SET_SMOOTH_BOTH);
    auto edited = work_points();
    // Kept to tell a swap of the two buffer pointers from a copy of the bytes. Code that holds on
    // to work_contour across a restore would be looking at the undo copy.
    uint8_t* buffer_before = contours.work_contour;

    run_command(CMD_RESTORE);
    EXPECT_EQ(work_points(), core_test::square());
    EXPECT_NE(contours.work_contour, buffer_before);  // the buffers traded roles
    run_command(CMD_RESTORE);
    EXPECT_EQ(work_points(), edited);
    EXPECT_EQ(contours.work_contour, buffer_before);
    EXPECT_EQ(contours.cur_point, 3);
}

// The restored square has 12 bytes, so its last point is at 9 and the active offset 12 must come
// down to it. For an empty contour the same rule, length minus 3, would give -3, which is why 0 is
// checked separately.
TEST_F(PointEdits, RestoreKeepsTheActivePointInsideTheRestoredContour) {
    set_work_contour(core_test::square());
    contours.cur_point = 9;
    run_command(CMD_ADD_POINT);  // cur_point 12, past the end of the old contour
    ASSERT_EQ(contours.cur_point, 12);
    run_command(CMD_RESTORE);
    EXPECT_EQ(contours.work_len, 12);
    EXPECT_EQ(contours.cur_point, 9);

    // Restoring to an empty undo copy leaves the active point at 0.
    fresh_model();
    set_work_contour(core_test::square());
    contours.cur_point = 6;
    contours.undo_len = 0;
    run_command(CMD_RESTORE);
    EXPECT_EQ(contours.work_len, 0);
    EXPECT_EQ(contours.cur_point, 0);
}

}  // namespace
