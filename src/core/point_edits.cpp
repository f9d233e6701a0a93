#include "core/point_edits.h"

#include <cstring>
#include <utility>

#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/model.h"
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

}  // namespace

void erase_marks_at(int16_t p) {
    const uint8_t* pt = point_at(p);
    draw_cursor_mark(pt[1], pt[2], 0);
    draw_point_mark(pt[1], pt[2], 0);
}

bool work_contour_has_room() { return contours.work_len + 3 <= MAX_CONTOUR_BYTES; }

void add_point_command() {
    const int16_t p = contours.cur_point;
    draw_contour(MODE_ERASE, p - 6, p + 6);
    erase_marks_at(p);

    // Open a gap behind the active point; the new point starts as its copy.
    uint8_t* wc = contours.work_contour;
    std::memmove(wc + p + 6, wc + p + 3, contours.work_len - (p + 3));
    std::memcpy(wc + p + 3, wc + p, 3);
    contours.cur_point = p + 3;
    contours.work_len += 3;

    uint8_t* pt = point_at(contours.cur_point);
    if (pt[0] != SEG_SMOOTH_BOTH) pt[0] = SEG_LINE;
    // With a mouse the point lands where the pointer was last seen.
    if (interaction.mouse_present)
        screen_to_grid(contours.mouse_x, contours.mouse_y, contours.cur_x, contours.cur_y);
    pt[1] = static_cast<uint8_t>(contours.cur_x);
    pt[2] = static_cast<uint8_t>(contours.cur_y);

    draw_contour(COLOUR_TRACED, contours.cur_point - 9, contours.cur_point + 9);
    draw_cursor_at_active(COLOUR_CURSOR);
    update_status();
}

void delete_point_command() {
    const int16_t p = contours.cur_point;
    draw_contour(MODE_ERASE, p - 6, p + 6);
    draw_cursor_at_active(0);
    draw_point_mark(contours.cur_x, contours.cur_y, 0);

    // A one-point contour keeps its point.
    if (contours.work_len > 3) {
        uint8_t* wc = contours.work_contour;
        std::memmove(wc + p, wc + p + 3, contours.work_len - (p + 3));
        contours.work_len -= 3;
    }
    // The point before the deleted one becomes active.
    contours.cur_point = static_cast<int16_t>((p + contours.work_len - 3) % contours.work_len);
    const uint8_t* pt = point_at(contours.cur_point);
    contours.cur_x = pt[1];
    contours.cur_y = pt[2];

    draw_contour(COLOUR_TRACED, contours.cur_point - 9, contours.cur_point + 9);
    draw_cursor_at_active(COLOUR_CURSOR);
    update_status();
}

void set_kind_command(uint8_t kind) {
    const int16_t p = contours.cur_point;
    draw_contour(MODE_ERASE, p - 6, p + 6);
    point_at(p)[0] = kind;  // the whole byte, so a fit mark goes too
    draw_contour(COLOUR_TRACED, p - 6, p + 6);
    update_status();
}

void move_point_command() {
    const int16_t p = contours.cur_point;
    draw_contour(MODE_ERASE, p - 6, p + 6);
    erase_marks_at(p);

    uint8_t* pt = point_at(p);
    pt[1] = static_cast<uint8_t>(contours.cur_x);
    pt[2] = static_cast<uint8_t>(contours.cur_y);

    draw_contour(COLOUR_TRACED, p - 9, p + 9);
    draw_cursor_at_active(COLOUR_CURSOR);
    // The pointer follows keyboard moves; during a drag it leads.
    if (is_arrow_key(interaction.last_key)) put_pointer_on_active_point();
    update_status();
}

void select_point_command() {
    draw_cursor_at_active(0);
    const uint8_t* pt = point_at(contours.cur_point);
    contours.cur_x = pt[1];
    contours.cur_y = pt[2];

    draw_contour(COLOUR_TRACED, contours.cur_point - 9, contours.cur_point + 9);
    draw_cursor_at_active(COLOUR_CURSOR);

    grid_to_screen(contours.mouse_x, contours.mouse_y, contours.cur_x, contours.cur_y);
    if (is_point_walk_key(interaction.last_key)) mouse_move_to(contours.mouse_x, contours.mouse_y);
    update_status();
}

void restore_command() {
    draw_contour(MODE_ERASE, 0, contours.work_len);
    draw_cursor_at_active(0);

    std::swap(contours.work_len, contours.undo_len);
    std::swap(contours.work_contour, contours.undo_contour);

    // The active point must stay inside the restored contour (an undone
    // insertion behind the last point leaves it one past the end).
    if (contours.cur_point >= contours.work_len)
        contours.cur_point =
            contours.work_len > 0 ? static_cast<int16_t>(contours.work_len - 3) : 0;

    if (contours.work_len > 0) draw_contour(COLOUR_TRACED, 0, contours.work_len);
}
