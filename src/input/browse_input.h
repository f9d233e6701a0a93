// The input of the scan browse: its keys as they come, and the pointer. The
// pointer's motion moves the crosshair; a left click stands for Enter and a
// right click for Esc, taken when the button goes up again, at the place it
// went down.
#pragma once

#include <cstdint>

struct BrowseInput {
    int key = 0;           // a character, scan code * 256, or 0 for motion alone
    bool pointer = false;  // (x, y) is where the pointer is (motion or the click)
    int16_t x = 0, y = 0;  // surface pixels
};

// Where the pointer was last seen: motion is a change from it.
struct BrowsePointer {
    int16_t x = -1, y = -1;
};

// Reads the pointer's place now as the one seen, so that only a later
// motion moves the crosshair.
void browse_pointer_start(BrowsePointer& seen);
// Waits for the next key, pointer motion or click.
BrowseInput next_browse_input(BrowsePointer& seen);
