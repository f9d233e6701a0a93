// The undo history of the glyph, the library and the work contour. The
// main loop commits after every event: when the glyph's contours, the
// library, the bitmap, or the active contour's points changed, that is one
// step (so a whole drag or a band deletion is one step, as is an open's
// rebuild); otherwise the present state only takes the new view (which
// contour is active, the active point), so an undo comes back to where the
// edit was made. Contours, library and bitmap are shared between steps that
// did not change them.
#pragma once

#include <cstddef>

// Steps kept; older ones are dropped.
constexpr size_t HISTORY_STEPS = 1000;

// Forgets every step: the model as it is now is the one state.
void history_reset();
// Takes the model as it is now: a new step when something changed (the
// steps ahead of an undo are dropped then), else the present state's view.
void history_commit();
// The model back to the state before the present one (or forward to the
// one after it): false, nothing changed, when there is none.
bool history_undo();
bool history_redo();
// Steps that can be undone and redone.
size_t history_undo_steps();
size_t history_redo_steps();
// Bytes the history holds, shared pieces counted once.
size_t history_bytes();
