// Side panel: restore button, hint and status, the active point's
// coordinates and segment kind, point count, contour number.
#pragma once

#include <cstdint>

void draw_side_panel();
void update_status();  // the status, the coordinates, the count and number
// The active point's coordinates and segment kind, as they are now.
void update_coordinates();
// The label, coordinates and kind gone, for screens that use the hint box
// for their own lines (the scan browse).
void clear_coordinates();
void draw_restore_button(int16_t state);
