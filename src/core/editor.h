// Start-up and the main loop.
#pragma once

#include <cstdint>

void init_screen();
int16_t main_loop();
// The save question on the way out, asked while the library changed or the
// work contour holds unstored edits: true when the editor is to end ("n", or
// "y" and a save), false to go back to editing (Esc, or no save).
bool exit_question();
// The whole run: start-up, main loop, text mode.
void run_editor();
