// This run's recovery file and those left by runs that did not end normally.
//
// Each editor keeps its own file in the recovery folder, NAME.rec beside
// NAME.lock, the lock held for the whole run: a second editor never offers
// or overwrites a live session's file. The file is written all-or-nothing
// whenever the state changed, at most once a second (recovery_tick at every
// poll), and at once on the quit signals and a lost display; it goes when
// the editor ends normally.
#pragma once

#include <string>

// $XDG_STATE_HOME/glyphed, else $HOME/.local/state/glyphed; "" without HOME.
std::string default_recovery_dir();

// Starts this run's file in dir (made, with its parents, when missing).
bool recovery_start(const std::string& dir, std::string& reason);
bool recovery_active();

// Start-up, before the first wait for input: each file of a run that did not
// end normally is offered with texts::ASK_RESTORE; "y"
// restores it (lib_modified set) and redraws, "n" or Esc deletes it. A
// damaged or foreign file is set aside, renamed with ".bad". Only regular
// files of the user's own are looked at; other users' are left alone.
// Where no recovery file can be kept (recovery_start failed), it says so
// first with texts::RECOVERY_WRITE_FAILED.
void recovery_offer_at_start();

// Between events of the main loop: once the recovery file cannot be
// written (until a write succeeds again), texts::RECOVERY_WRITE_FAILED.
void recovery_tell_trouble();

// At each poll: writes the state when it changed since the last write, at
// most once a second.
void recovery_tick();
// Writes the state now.
void recovery_write_now();
// Normal end: this run's file and its lock are removed.
void recovery_end();

// The main loop's share of every poll: the quit signals' news (the recovery
// file first; a first SIGTERM/SIGINT asks the host for the exit question,
// SIGHUP or a second one ends at once with 128 + the signal), then the tick.
void editor_poll();

// A first quit signal's request stays until the main loop takes it: the
// key the host turns it into may be read by a dialog open at the time (a
// message box waiting for Enter), so the main loop asks here too.
bool quit_request_waiting();
void quit_request_taken();
