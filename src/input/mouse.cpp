/*
 * Passes numbered functions to the mouse driver through the shared mouse_regs, whose ax is
 * overwritten by each request. Callers run mouse_read and then take buttons from bx and position
 * from cx and dx. mouse_start has to come first, because showing, hiding, moving and limiting do
 * nothing until it has set mouse_present.
 */
#include "input/mouse.h"

#include "model/model.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "render/raster.h"

MouseRegs mouse_regs;

namespace {

void call(uint16_t function) {
    mouse_regs.ax = function;
    mouse_call(mouse_regs.ax, mouse_regs.bx, mouse_regs.cx, mouse_regs.dx);
}

// Functions that carry their own cx and dx; ax and bx travel in mouse_regs.
void call_with(uint16_t function, int16_t cx, int16_t dx) {
    mouse_regs.ax = function;
    // Copies keep the pointer position of the latest mouse_read intact in mouse_regs.
    uint16_t c = static_cast<uint16_t>(cx), d = static_cast<uint16_t>(dx);
    mouse_call(mouse_regs.ax, mouse_regs.bx, c, d);
}

}  // namespace

void mouse_start() {
    call(0);
    interaction.mouse_present = mouse_regs.ax == 0xFFFF ? 1 : 0;
    if (!interaction.mouse_present) return;
    mouse_regs.cx = 0;
    mouse_regs.dx = 639;
    call(7);
    mouse_regs.cx = 0;
    mouse_regs.dx = 479;
    call(8);
    // Ten mickeys per 8 pixels on both axes, so the pointer moves equally fast across and down.
    mouse_regs.cx = 10;
    mouse_regs.dx = 10;
    call(15);
}

void mouse_show() {
    if (interaction.mouse_present) call(1);
}

void mouse_hide() {
    if (interaction.mouse_present) call(2);
}

void mouse_read() { call(3); }

void mouse_move_to(int16_t x, int16_t y) {
    if (interaction.mouse_present) call_with(4, x, y);
}

void mouse_limit(int16_t x_min, int16_t x_max, int16_t y_min, int16_t y_max) {
    if (!interaction.mouse_present) return;
    call_with(7, x_min, x_max);
    call_with(8, y_min, y_max);
}

void wait_enter_or_click() {
    for (;;) {
        int c = console_key_ready() ? console_read_char() : 0;
        if (c == 13) return;
        if (!interaction.mouse_present) continue;
        mouse_regs.bx = 0;
        mouse_read();
        if (mouse_regs.bx == 0) continue;
        // Waits for the release, or the next get_event would take the same press for a new click.
        do {
            mouse_read();
        } while (mouse_regs.bx != 0);
        return;
    }
}

uint16_t read_key() { return bios_read_key(); }

// Updating mouse_x and mouse_y along with the pointer keeps this jump from counting as motion.
void put_pointer_on_active_point() {
    grid_to_screen(contours.mouse_x, contours.mouse_y, contours.cur_x, contours.cur_y);
    mouse_move_to(contours.mouse_x, contours.mouse_y);
}
