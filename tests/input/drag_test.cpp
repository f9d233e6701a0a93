// Dragging the active point with the right button, and the deletion band
// drawn with both buttons.
#include <gtest/gtest.h>

#include "core/command_codes.h"
#include "core/commands.h"
#include "input/drag.h"
#include "input/event_host.h"
#include "input/events.h"
#include "model/model.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"

namespace {

using core_test::EditorTest;
using core_test::set_work_contour;
using core_test::work_points;

// Plays scripted pointer steps through get_event and checks what a whole gesture leaves in the
// contour, the active point, the undo buffer and the screen. The fixture starts from a drawn
// square with its third point active. Steps are queued on the host first, and run_gesture then
// consumes them in one call. Button values are bits: 1 left, 2 right, 3 both, 0 released. The last
// two tests call the frame and deletion routines directly.
class Gestures : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        set_work_contour(core_test::square());
        draw_contour(COLOUR_TRACED, 0, contours.work_len);
        activate(6);
    }
    // p is a byte offset, not a point index: a point is three bytes, kind, x and y, so 6 selects
    // the third point with its coordinates in bytes 7 and 8.
    void activate(int16_t p) {
        contours.cur_point = p;
        contours.cur_x = contours.work_contour[p + 1];
        contours.cur_y = contours.work_contour[p + 2];
    }
    // The two conversions order their arguments differently: grid_to_screen takes its outputs
    // first, screen_to_grid takes them last.
    static void screen_of(int16_t gx, int16_t gy, int& x, int& y) {
        int16_t sx = 0, sy = 0;
        grid_to_screen(sx, sy, gx, gy);
        x = sx;
        y = sy;
    }
    static void grid_of(int x, int y, int16_t& gx, int16_t& gy) {
        screen_to_grid(static_cast<int16_t>(x), static_cast<int16_t>(y), gx, gy);
    }
    // A finished gesture reports code 0, and starting from -1 makes a thrown exception fail that
    // check too. Steps still queued mean get_event returned before the scripted release.
    void run_gesture() {
        int16_t code = -1;
        EXPECT_NO_THROW(code = get_event(0));
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(host.steps.empty()) << "the gesture ended early";
    }
    // Both buttons at `from`, band dragged to `to`, buttons released there.
    void band(int fx, int fy, int tx, int ty) {
        host.mouse(fx, fy, 3);  // seen by get_event
        host.mouse(fx, fy, 3);  // the anchor
        host.mouse(tx, ty, 3);
        host.mouse(tx, ty, 0);
    }
    void click(int x, int y, int buttons) {
        host.mouse(x, y, buttons);
        host.mouse(x, y, 0);
    }
    // A drag holds the pointer to x up to 511 and y from 40. Position (639, 0) lies outside both
    // bounds, so reaching it shows the limits were lifted.
    void expect_pointer_free() {
        mouse_move_to(639, 0);
        EXPECT_EQ(mouse_driver_x(), 639);
        EXPECT_EQ(mouse_driver_y(), 0);
    }
};

TEST_F(Gestures, ARightPressWithoutMotionOnlyPutsThePointerOnThePoint) {
    int px = 0, py = 0;
    screen_of(200, 200, px, py);
    host.mouse(100, 100, 2);
    host.mouse(px, py, 0);  // released where the pointer jumped to
    run_gesture();
    EXPECT_EQ(work_points(), core_test::square());
    EXPECT_EQ(contours.cur_point, 6);
    EXPECT_EQ(contours.mouse_x, px);
    EXPECT_EQ(contours.mouse_y, py);
    EXPECT_EQ(contours.undo_len, 12);
    expect_pointer_free();
}

TEST_F(Gestures, DraggingStopsAtTheWorkAreaEdge) {
    int px = 0, py = 0;
    screen_of(200, 200, px, py);
    host.mouse(100, 100, 2);
    host.mouse(px, py, 2);
    host.mouse(700, 10, 2);  // beyond the right edge and above the work area
    host.mouse(700, 10, 0);
    run_gesture();
    int16_t gx = 0, gy = 0;
    // The point takes the grid position of the clamped pixel: 700 becomes 511 and 10 becomes 40.
    grid_of(511, 40, gx, gy);
    EXPECT_EQ(contours.cur_x, gx);
    EXPECT_EQ(contours.cur_y, gy);
    EXPECT_EQ(contours.work_contour[7], static_cast<uint8_t>(gx));
    EXPECT_EQ(contours.work_contour[8], static_cast<uint8_t>(gy));
    EXPECT_EQ(contours.mouse_x, 511);
    EXPECT_EQ(contours.mouse_y, 40);
    expect_pointer_free();
}

TEST_F(Gestures, RestoreAfterADragUndoesOnlyTheLastStep) {
    int px = 0, py = 0;
    screen_of(200, 200, px, py);
    host.mouse(100, 100, 2);
    host.mouse(300, 250, 2);
    host.mouse(320, 260, 2);
    host.mouse(320, 260, 0);
    run_gesture();
    int16_t ax = 0, ay = 0, bx = 0, by = 0;
    grid_of(300, 250, ax, ay);
    grid_of(320, 260, bx, by);
    ASSERT_EQ(contours.work_contour[7], bx);
    // Each place the point takes replaces the undo copy, so this brings back the stop at screen
    // (300, 250), not the grid position (200, 200) where the drag began.
    run_command(CMD_RESTORE);
    EXPECT_EQ(contours.work_contour[7], ax);
    EXPECT_EQ(contours.work_contour[8], ay);
}

TEST_F(Gestures, ABandAroundAllPointsLeavesTheLastOne) {
    band(30, 50, 480, 440);
    click(480, 440, 1);
    run_gesture();
    EXPECT_EQ(work_points(), (std::vector<control_point>{{SEG_LINE, 200, 40}}));
    EXPECT_EQ(contours.cur_point, 0);
    EXPECT_EQ(contours.cur_x, 200);
    EXPECT_EQ(contours.cur_y, 40);
    EXPECT_EQ(contours.undo_len, 12);
    expect_pointer_free();

    // The whole deletion is one step of undo.
    run_command(CMD_RESTORE);
    EXPECT_EQ(work_points(), core_test::square());
}

TEST_F(Gestures, ABandDrawnFromTheLowerRightCornerWorksTheSame) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    screen_of(30, 190, x1, y1);
    screen_of(210, 210, x2, y2);
    band(x2, y2, x1, y1);
    click(x1, y1, 1);
    run_gesture();
    // Only the two lower points lay inside.
    EXPECT_EQ(work_points(), (std::vector<control_point>{{SEG_LINE, 40, 40}, {SEG_LINE, 200, 40}}));
    // The active point (200, 200) was deleted, and of the two survivors only (40, 40) has x 40, so
    // the first point is now active.
    EXPECT_EQ(contours.cur_x, 40);
}

TEST_F(Gestures, ACancelledBandLeavesTheScreenExactlyAsItWas) {
    const auto before = core_test::screen_copy();
    band(30, 50, 480, 440);
    // The right button cancels where the left one would delete. The screen comparison covers the
    // whole picture, so the band's outline must be gone as well.
    click(300, 300, 2);
    run_gesture();
    EXPECT_EQ(core_test::screen_copy(), before);
    EXPECT_EQ(work_points(), core_test::square());
    EXPECT_EQ(contours.undo_len, 12);
    expect_pointer_free();
}

TEST_F(Gestures, AOnePixelBandDeletesThePointsOfThatCell) {
    set_work_contour({{SEG_LINE, 40, 40}, {SEG_LINE, 100, 100}, {SEG_LINE, 200, 200}});
    activate(0);
    int ax = 0, ay = 0;
    screen_of(100, 100, ax, ay);
    int16_t gx = 0, gy = 0;
    grid_of(ax, ay, gx, gy);
    // The point must map to a pixel that maps back to the same grid cell, or a one-pixel band
    // there would miss it.
    ASSERT_EQ(gx, 100);
    ASSERT_EQ(gy, 100);
    band(ax, ay, ax, ay);
    // Both buttons again do nothing; the single left button then confirms.
    host.mouse(ax, ay, 3);
    host.mouse(ax, ay, 0);
    click(ax, ay, 1);
    run_gesture();
    EXPECT_EQ(work_points(),
              (std::vector<control_point>{{SEG_LINE, 40, 40}, {SEG_LINE, 200, 200}}));
}

TEST_F(Gestures, XorFrameIsItsOwnInverseInEveryShape) {
    // A busy picture, so a pixel inverted once too often shows.
    gfx::set_viewport(0, 0, 639, 479);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            gfx::set_colour((x * 7 + y * 3) % 16);
            gfx::set_pixel(x, y);
        }
    gfx::set_viewport(0, 40, 639, 479);
    const auto before = core_test::screen_copy();
    // The first three shapes are a pixel, a row and a column, where edges coincide and inverting a
    // shared pixel twice would cancel out. Reversed corners and the full work area follow.
    const struct {
        int16_t x1, y1, x2, y2;
    } frames[] = {{100, 100, 100, 100},
                  {100, 100, 300, 100},
                  {100, 100, 100, 300},
                  {300, 300, 100, 100},
                  {0, 40, 511, 479}};
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << f.x1 << "," << f.y1 << " " << f.x2 << "," << f.y2);
        xor_frame(f.x1, f.y1, f.x2, f.y2);
        const auto inverted = core_test::screen_copy();
        // The corners of a frame with an inside are inverted (colour XOR 2).
        if (f.x1 != f.x2 && f.y1 != f.y2) {
            // Screen memory is one byte per pixel in rows of 640. At (100, 100) the fill gives
            // (700 + 300) % 16 = 8, which inverts to 10.
            EXPECT_EQ(inverted[f.y1 * 640 + f.x1], before[f.y1 * 640 + f.x1] ^ 2);
            EXPECT_EQ(inverted[f.y2 * 640 + f.x2], before[f.y2 * 640 + f.x2] ^ 2);
        }
        xor_frame(f.x1, f.y1, f.x2, f.y2);
        EXPECT_EQ(core_test::screen_copy(), before);
    }
    // A two-pixel-wide frame inverts its outline and nothing inside.
    xor_frame(200, 200, 203, 203);
    const auto after = core_test::screen_copy();
    // The outline runs from 200 to 203, so (201, 201) is inside, while (200, 201) is on the left
    // edge and (202, 200) on the top.
    EXPECT_EQ(after[201 * 640 + 201], before[201 * 640 + 201]);
    EXPECT_EQ(after[201 * 640 + 200], before[201 * 640 + 200] ^ 2);
    EXPECT_EQ(after[200 * 640 + 202], before[200 * 640 + 202] ^ 2);
    xor_frame(200, 200, 203, 203);
}

TEST_F(Gestures, DeleteInBoxIncludesItsBoundsAndKeepsKinds) {
    set_work_contour({{SEG_SMOOTH_BOTH, 10, 10},
                      {SEG_LINE, 50, 50},
                      {SEG_SMOOTH_FORWARD, 60, 60},
                      {SEG_SMOOTH_BACKWARD, 70, 70},
                      {SEG_LINE, 71, 71}});
    const int x1 = 100, y1 = 126, x2 = 140, y2 = 161;
    int16_t g1x = 0, g1y = 0, g2x = 0, g2y = 0;
    grid_of(x1, y1, g1x, g1y);
    grid_of(x2, y2, g2x, g2y);
    ASSERT_TRUE(g1x == 50 && g1y == 50 && g2x == 70 && g2y == 70);
    // The arguments are screen pixels, passed here with the corners swapped. They convert to grid
    // 50 to 70 inclusive, which removes the points at 50, 60 and 70 and keeps the one at 71.
    delete_in_box(static_cast<int16_t>(x2), static_cast<int16_t>(y2), static_cast<int16_t>(x1),
                  static_cast<int16_t>(y1));
    EXPECT_EQ(work_points(),
              (std::vector<control_point>{{SEG_SMOOTH_BOTH, 10, 10}, {SEG_LINE, 71, 71}}));
}

}  // namespace
