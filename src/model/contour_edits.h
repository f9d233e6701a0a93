// Edits of the work contour as operations on the model: each changes the
// contour buffers and the active point and returns the stretch whose drawing
// changed; none draws. The commands erase what is shown, call one of these
// and draw the stretch it returns.
#pragma once

#include <cstdint>

// Byte offsets from .. to of the work contour, taken cyclically as
// draw_contour takes them.
struct ContourStretch {
    int16_t from;
    int16_t to;
};

// A new point behind the point at p, at (x, y): a copy of p's kind when that
// is smooth-both, else a line. It becomes the active point.
ContourStretch insert_point_after(int16_t p, uint8_t x, uint8_t y);
// Removes the point at p (a one-point contour keeps it); the point before it
// becomes the active one.
ContourStretch delete_point_at(int16_t p);
// The whole kind byte of the point at p (so a fit mark goes too).
ContourStretch set_point_kind(int16_t p, uint8_t kind);
// The point at p to (x, y).
ContourStretch move_point_to(int16_t p, uint8_t x, uint8_t y);
// The point at cur_point becomes the active one: cur_x and cur_y from it.
void take_active_point_position();
// The work contour and the undo copy trade places; the active point is kept
// inside the contour it lands in.
void swap_work_and_undo();
// Slot n of the library into the work contour.
void copy_slot_into_work(int16_t n);
// An empty work contour (its bytes cleared).
void clear_work_contour();
// A one-point line contour at (x, y), active at its point.
void start_one_point_contour(uint8_t x, uint8_t y);
