// The fitting command and its wait box: the screen side of curve fitting.
#include "core/commands/fit_command.h"
#include "fit/fit.h"
#include "input/mouse.h"
#include "model/model.h"
#include "model/work_room.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "texts/texts.h"
#include "ui/dialog.h"
#include "ui/panel.h"

void fit_with_wait_box() {
    open_prompt_box(texts::FIT_COMMAND_WAIT, 23, 17, 7, 1);
    // The work contour as long as it has grown (a long contour of the glyph).
    ContourView work{contours.work_contour, contours.work_len, work_contour_capacity()};
    fit_contour(work);
    contours.work_len = work.len;
    close_prompt_box();
}

void fit_contour_command() {
    draw_cursor_mark(contours.cur_x, contours.cur_y, 0);
    draw_contour(MODE_ERASE, 0, contours.work_len);
    fit_with_wait_box();
    draw_contour(COLOUR_TRACED, 0, contours.work_len);

    const uint8_t* first = contours.work_contour;
    contours.cur_point = 0;
    contours.cur_x = first[1];
    contours.cur_y = first[2];
    grid_to_screen(contours.mouse_x, contours.mouse_y, contours.cur_x, contours.cur_y);
    mouse_move_to(contours.mouse_x, contours.mouse_y);

    draw_side_panel();
    draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
}
