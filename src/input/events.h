// The event stream: keys, and mouse actions turned into key codes. The
// stream handles the pointer itself (motion, clicks, the right-button drag
// and the two-button band); the layer above installs the hooks through which
// it learns the screen's layout and hears what came of the pointer.
#pragma once

#include <cstdint>

enum class HitMode : int16_t {
    WorkFocus,  // the restore button, the work area, then the menu titles
    MenuFocus,  // the items of one menu
};

enum class HitArea : int16_t { None, RestoreButton, WorkArea, MenuTitle, MenuItem };

struct EventHooks {
    // The restore button drawn pressed (state 0) or up again (state 1)
    // around a click on it.
    void (*draw_restore_button)(int16_t state);
    // Pointer motion made the point at cur_point the active one.
    void (*point_chosen)();
    // A right-button drag moved the active point to (cur_x, cur_y).
    void (*point_dragged)();
    // A band deleted points: the work contour is shorter.
    void (*points_deleted)();
    // Where a click lies on the screen (see ui/hit_test.h), and the key a
    // click on menu title `title` stands for. Without hit_test every click
    // lies nowhere.
    HitArea (*hit_test)(HitMode mode, int16_t& index);
    int16_t (*menu_title_key)(int16_t title);
};

// The hooks every later event reports through; until the first call (and for
// a null entry) nothing is reported.
void set_event_hooks(const EventHooks& hooks);

// The next key code; 0 for pointer actions carried out here.
int16_t get_event(int16_t menu);
