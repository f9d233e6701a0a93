// The event stream: keys, and mouse actions turned into key codes. The
// stream handles the pointer itself (motion, clicks, the right-button drag
// and the two-button band) and tells the layer above what came of it through
// the hooks that layer installs.
#pragma once

#include <cstdint>

struct EventHooks {
    // The restore button drawn pressed (state 0) or up again (state 1)
    // around a click on it.
    void (*draw_restore_button)(int16_t state);
    // Pointer motion made the point at cur_point the active one.
    void (*point_chosen)();
    // A right-button drag moved the active point to (cur_x, cur_y).
    void (*point_dragged)();
};

// The hooks every later event reports through; until the first call (and for
// a null entry) nothing is reported.
void set_event_hooks(const EventHooks& hooks);

// The next key code; 0 for pointer actions carried out here.
int16_t get_event(int16_t menu);
