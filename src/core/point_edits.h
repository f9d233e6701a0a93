// Bodies of the commands that edit single points of the work contour, and the
// small steps they share with the contour commands and the gestures. They run
// inside run_command's frame (pointer hidden, undo copy already taken).
#pragma once

#include <cstdint>

// Cursor and point marks in colour 0 at the position stored in the point at p.
void erase_marks_at(int16_t p);
// True when one more point still fits the contour buffer.
bool work_contour_has_room();

void add_point_command();
void delete_point_command();
void set_kind_command(uint8_t kind);
void move_point_command();
void select_point_command();
void restore_command();
