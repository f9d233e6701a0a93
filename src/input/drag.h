// Dragging the active point and deleting the points inside a band.
#pragma once

#include <cstdint>

// Drags the active point while the right button is held (an undo copy taken
// first); moved is called at every step, with (cur_x, cur_y) the new place.
void drag_point(void (*moved)());
// Draws a band while both buttons are held and deletes the points inside it
// on a left click; deleted is called once they are gone.
void band_delete(void (*deleted)());
void xor_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void delete_in_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
