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
// The save question on the way out, asked while the library changed or the
// work contour holds unstored edits: true when the editor is to end ("n", or
// "y" and a save), false to go back to editing (Esc, or no save).
bool exit_question();
// The whole run: start-up, main loop, text mode.
void run_editor();
