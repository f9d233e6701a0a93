// The state and the key rules of the scan browse, as plain functions over
// the corners and the crosshair so they run without a screen.
#pragma once

#include <cstdint>

#include "model/model.h"

struct BrowseState {
    int16_t corner_index = 0;   // the corner the next Enter picks
    int16_t corner0_picks = 0;  // corrections stop after the second pick of corner 0
    int16_t x = 0, y = 0;       // crosshair, image pixels
    int16_t row_bits = 0;       // reachable x: 0 .. row_bits - 1
    int16_t image_height = 0;   // reachable y: 0 .. image_height - 1
};

enum class BrowseAction { None, Picked, Resample, Quit };

// Picks corner corner_index at the crosshair: the first-round corrections of
// the other corners, then the corner itself; the crosshair jumps to the next
// corner. A correction that would divide by zero is skipped.
void pick_corner(ScanCorners& corners, BrowseState& state);

// One key of the browse (a character, or scan code * 256): moves the
// crosshair or picks a corner, and says what the loop does next. 'g' asks
// for resampling only at corner 0.
BrowseAction browse_key(ScanCorners& corners, BrowseState& state, int key, bool shift);
