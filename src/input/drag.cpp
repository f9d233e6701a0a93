// The two mouse gestures on the work area: dragging the active point with the
// right button, and deleting the points inside a band drawn with both.
#include "input/drag.h"

#include <utility>

#include "input/mouse.h"
#include "model/model.h"
#include "platform/surface.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"

namespace {

void confine_pointer_to_work_area() { mouse_limit(0, 511, 40, 479); }
void free_pointer() { mouse_limit(0, 639, 0, 479); }

int16_t pointer_x() { return static_cast<int16_t>(mouse_regs.cx); }
int16_t pointer_y() { return static_cast<int16_t>(mouse_regs.dx); }

bool pointer_moved() { return pointer_x() != contours.mouse_x || pointer_y() != contours.mouse_y; }

void invert_pixel(int x, int y) {
    gfx::set_colour(gfx::get_pixel(x, y) ^ 2);
    gfx::set_pixel(x, y);
}

void order_corners(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

// Deletes what the band holds and makes the first point active.
void delete_band_contents(int16_t x0, int16_t y0, void (*deleted)()) {
    mouse_hide();
    draw_contour(MODE_ERASE, 0, contours.work_len);
    draw_cursor_mark(contours.cur_x, contours.cur_y, 0);
    draw_point_mark(contours.cur_x, contours.cur_y, 0);
    delete_in_box(x0, y0, contours.mouse_x, contours.mouse_y);
    draw_contour(COLOUR_TRACED, 0, contours.work_len);
    contours.cur_point = 0;
    if (contours.work_len > 0) {
        contours.cur_x = contours.work_contour[1];
        contours.cur_y = contours.work_contour[2];
        draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    }
    if (deleted) deleted();
    mouse_show();
}

}  // namespace

void drag_point(void (*moved)()) {
    interaction.last_key = 0;
    put_pointer_on_active_point();
    confine_pointer_to_work_area();
    take_undo_copy();
    // The first test sees the state the caller read.
    while (mouse_regs.bx == 2) {
        mouse_read();
        if (!pointer_moved()) continue;
        contours.mouse_x = pointer_x();
        contours.mouse_y = pointer_y();
        screen_to_grid(contours.mouse_x, contours.mouse_y, contours.cur_x, contours.cur_y);
        if (moved) moved();
    }
    free_pointer();
}

void band_delete(void (*deleted)()) {
    confine_pointer_to_work_area();
    interaction.last_key = 0;
    mouse_read();
    const int16_t x0 = pointer_x();
    const int16_t y0 = pointer_y();
    contours.mouse_x = x0;
    contours.mouse_y = y0;
    mouse_move_to(contours.mouse_x, contours.mouse_y);
    xor_frame(x0, y0, contours.mouse_x, contours.mouse_y);
    take_undo_copy();

    // The band follows the pointer while any button is down.
    while (mouse_regs.bx != 0) {
        mouse_read();
        if (!pointer_moved()) continue;
        xor_frame(x0, y0, contours.mouse_x, contours.mouse_y);
        xor_frame(x0, y0, pointer_x(), pointer_y());
        contours.mouse_x = pointer_x();
        contours.mouse_y = pointer_y();
    }
    free_pointer();

    // The band stays until a single button decides: left deletes, right cancels.
    for (;;) {
        mouse_read();
        const uint16_t buttons = mouse_regs.bx;
        if (buttons != 1 && buttons != 2) continue;
        do {
            mouse_read();
        } while (mouse_regs.bx == buttons);
        xor_frame(x0, y0, contours.mouse_x, contours.mouse_y);
        if (buttons == 1) delete_band_contents(x0, y0, deleted);
        return;
    }
}

void xor_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    mouse_hide();
    gfx::set_viewport(0, 0, 639, 479);
    order_corners(x1, y1, x2, y2);
    // Each outline pixel once: left, bottom, right, top.
    for (int y = y1; y <= y2; ++y) invert_pixel(x1, y);
    for (int x = x1 + 1; x <= x2; ++x) invert_pixel(x, y2);
    for (int y = y2 - 1; y >= y1; --y) invert_pixel(x2, y);
    for (int x = x2 - 1; x >= x1 + 1; --x) invert_pixel(x, y1);
    render_state.pen_colour = -1;  // the pen no longer holds the sinks' colour
    gfx::set_viewport(0, 40, 639, 479);
    mouse_show();
}

void delete_in_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    order_corners(x1, y1, x2, y2);
    int16_t gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
    screen_to_grid(x1, y1, gx1, gy1);
    screen_to_grid(x2, y2, gx2, gy2);

    uint8_t* wc = contours.work_contour;
    int16_t i = 0;
    // At least one point always remains.
    while (contours.work_len > 3 && i < contours.work_len) {
        const int16_t px = wc[i + 1];
        const int16_t py = wc[i + 2];
        if (gx1 <= px && px <= gx2 && gy1 <= py && py <= gy2) {
            for (int16_t k = i; k + 3 < contours.work_len; ++k) wc[k] = wc[k + 3];
            contours.work_len -= 3;
        } else {
            i += 3;
        }
    }
}
