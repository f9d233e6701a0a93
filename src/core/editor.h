// Start-up and the main loop.
#pragma once

#include <cstdint>

#include "input/events.h"

void init_screen();
// The hooks through which the event stream learns the screen's layout and
// carries out pointer motion, drags and restore-button clicks as edit
// commands; main_loop installs them.
const EventHooks& editor_event_hooks();
int16_t main_loop();
// The whole run: start-up, main loop, text mode.
void run_editor();
