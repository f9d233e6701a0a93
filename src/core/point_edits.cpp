/*
 * Carries out the edits of the active point and repairs the picture around it. An edit first
 * erases the nearby stretch while the contour still holds the old points, then has the model
 * change the contour, and redraws the stretch the model hands back. The active point's offset and
 * position are shared state, which callers set before a move or a selection.
 */
#include "core/point_edits.h"

#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/contour_edits.h"
#include "model/model.h"
#include "model/work_room.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "ui/panel.h"

namespace {

uint8_t* point_at(int16_t p) { return contours.work_contour + p; }

void draw_cursor_at_active(int16_t colour) {
    draw_cursor_mark(contours.cur_x, contours.cur_y, colour);
}

bool is_arrow_key(int16_t key) {
    return key == KEY_LEFT || key == KEY_RIGHT || key == KEY_DOWN || key == KEY_UP;
}

bool is_point_walk_key(int16_t key) {
    return key == KEY_PGUP || key == KEY_PGDN || key == KEY_END || key == KEY_HOME;
}

void draw_stretch(ContourStretch s) { draw_contour(COLOUR_TRACED, s.from, s.to); }

}  // namespace

// Takes the position from the contour and not from cur_x and cur_y, which already hold the target
// when a point is being moved.
void erase_marks_at(int16_t p) {
    const uint8_t* pt = point_at(p);
    draw_cursor_mark(pt[1], pt[2], 0);
    draw_point_mark(pt[1], pt[2], 0);
}

// One more point needs three bytes: with 297 in use a room of 300 is enough, 299 is not.
bool work_contour_has_room() { return contours.work_len + 3 <= active_contour_room(); }

void add_point_command() {
    const int16_t p = contours.cur_point;
    // Offsets are bytes, so this reaches two points to either side; at the first point it runs
    // from -6 to 6.
    draw_contour(MODE_ERASE, p - 6, p + 6);
    erase_marks_at(p);
    // With a mouse the point lands where the pointer was last seen.
    int16_t x = contours.cur_x, y = contours.cur_y;
    // Without a mouse x and y stay at cur_x and cur_y.
    if (interaction.mouse_present) screen_to_grid(contours.mouse_x, contours.mouse_y, x, y);
    draw_stretch(insert_point_after(p, static_cast<uint8_t>(x), static_cast<uint8_t>(y)));
    draw_cursor_at_active(COLOUR_CURSOR);
    update_status();
}

void delete_point_command() {
    const int16_t p = contours.cur_point;
    draw_contour(MODE_ERASE, p - 6, p + 6);
    // Both marks go before the deletion, while the position of the point to be removed is still at
    // hand.
    draw_cursor_at_active(0);
    draw_point_mark(contours.cur_x, contours.cur_y, 0);
    draw_stretch(delete_point_at(p));
    draw_cursor_at_active(COLOUR_CURSOR);
    update_status();
}

void set_kind_command(uint8_t kind) {
    const int16_t p = contours.cur_point;
    draw_contour(MODE_ERASE, p - 6, p + 6);
    draw_stretch(set_point_kind(p, kind));
    update_status();
}

// Expects the target in cur_x and cur_y; the contour keeps the old position until move_point_to,
// and the erasing depends on that.
void move_point_command() {
    const int16_t p = contours.cur_point;
    draw_contour(MODE_ERASE, p - 6, p + 6);
    erase_marks_at(p);
    draw_stretch(move_point_to(p, static_cast<uint8_t>(contours.cur_x),
                               static_cast<uint8_t>(contours.cur_y)));
    draw_cursor_at_active(COLOUR_CURSOR);
    // The pointer follows keyboard moves; during a drag it leads.
    if (is_arrow_key(interaction.last_key)) put_pointer_on_active_point();
    update_status();
}

void select_point_command() {
    // cur_point already names the new point here, but cur_x and cur_y still give the old cursor's
    // place, so the mark must be wiped before they are taken anew.
    draw_cursor_at_active(0);
    take_active_point_position();

    draw_contour(COLOUR_TRACED, contours.cur_point - 9, contours.cur_point + 9);
    draw_cursor_at_active(COLOUR_CURSOR);

    // The stored pointer position follows every selection, the pointer itself just the walk keys.
    grid_to_screen(contours.mouse_x, contours.mouse_y, contours.cur_x, contours.cur_y);
    if (is_point_walk_key(interaction.last_key)) mouse_move_to(contours.mouse_x, contours.mouse_y);
    update_status();
}

void restore_command() {
    // The whole contour is erased before the swap, while work_len and the points still describe
    // what is on screen.
    draw_contour(MODE_ERASE, 0, contours.work_len);
    draw_cursor_at_active(0);
    swap_work_and_undo();
    if (contours.work_len > 0) draw_contour(COLOUR_TRACED, 0, contours.work_len);
}
