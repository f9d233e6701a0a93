// Start-up and the main loop.
#pragma once

#include <cstdint>

void init_screen();
int16_t main_loop();
// The whole run: start-up, main loop, text mode.
void run_editor();
