// The window host's ways out besides its own events: the X display
// connection lost (Xlib ends the process once its I/O error handler
// returns), and a quit requested by a signal.
#pragma once

// handler runs when the display connection is lost (it writes the recovery
// file), before the process ends with status 1.
void set_display_lost_handler(void (*handler)());
// Installs the X I/O error handler while SDL runs on X11 (after SDL's own
// set-up, which it replaces).
void watch_display_connection();
// SDL's quit event, as closing the window brings.
void post_quit_event();
