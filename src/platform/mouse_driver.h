// The mouse driver service: one entry with four register words. Functions:
// 0 reset (ax = 0xFFFF when a pointing device is present, else 0), 1 show and
// 2 hide (a hide counter: shown when it is 0), 3 read (bx buttons, cx x,
// dx y), 4 move to (cx, dx), 7 x limits (cx..dx), 8 y limits (cx..dx),
// 15 mickey ratio. Limits apply to every reported and moved position.
#pragma once

#include <cstdint>

void mouse_call(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);

// For hosts and tests.
struct MouseDevice {
    bool present = true;  // answers the reset
    int x = 0, y = 0;     // raw device position, physical pixels
    int buttons = 0;      // bit 0 left, bit 1 right
};
MouseDevice& mouse_device();
// Position after the limits, as the driver reports it.
int mouse_driver_x();
int mouse_driver_y();
bool mouse_pointer_shown();
int mouse_hide_counter();
// Calls of every function but the read (3) since the start: a host tells by
// it whether the editor did anything with the driver between two reads.
uint64_t mouse_driver_calls();
void mouse_driver_reset_state();
