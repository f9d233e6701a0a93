// Side panel: restore button, hint and status, point count, contour number.
#pragma once

#include <cstdint>

void draw_side_panel();
void update_status();
void draw_restore_button(int16_t state);
