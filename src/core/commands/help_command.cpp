// The two help commands: the page, then the work area and the side panel
// drawn again (the command frame hides and shows the pointer around this).
#include "core/commands/help_command.h"
#include "render/background.h"
#include "model/model.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "ui/help.h"
#include "ui/panel.h"

namespace {

void redraw_after_help() {
    draw_background(1, 256, 256);
    if (contours.work_len > 0) draw_contour(COLOUR_TRACED, 0, contours.work_len);
    draw_side_panel();
    update_status();
}

}  // namespace

void key_help_command() {
    show_key_help();
    redraw_after_help();
}

void mouse_help_command() {
    show_mouse_help();
    redraw_after_help();
}
