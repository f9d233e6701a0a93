// Mouse and keyboard services the editor calls: thin wrappers on the driver
// entry, the start-up of the driver, the wait for Enter or a click, and the
// BIOS key read of the dialogs.
#pragma once

#include <cstdint>

struct MouseRegs {
    uint16_t ax, bx, cx, dx;
};
extern MouseRegs mouse_regs;

void mouse_start();  // reset, mouse_present, ranges, ratio
void mouse_show();
void mouse_hide();
void mouse_read();  // function 3 into mouse_regs
void mouse_move_to(int16_t x, int16_t y);
void mouse_limit(int16_t x_min, int16_t x_max, int16_t y_min, int16_t y_max);
// Pointer moved onto the screen position of (cur_x, cur_y), which becomes
// (mouse_x, mouse_y).
void put_pointer_on_active_point();
void wait_enter_or_click();
uint16_t read_key();  // scan code * 256 + character code
