// Where the latest pointer read lies on the screen's layout: the restore
// button, the work area, a menu title or an item of the open menu. The main
// loop hands hit_test and menu_title_key to the event stream (EventHooks).
#pragma once

#include <cstdint>

#include "input/events.h"

// WorkFocus: the first area that holds the pointer; for MenuTitle, index
// becomes the title. MenuFocus: MenuItem with index changed from the menu to
// the item, or None with index kept.
HitArea hit_test(HitMode mode, int16_t& index);
bool hit_restore_button();
bool hit_work_area();
int16_t hit_menu_title();             // the title under the pointer, or -1
int16_t hit_menu_item(int16_t menu);  // the item of the menu under the pointer, or -1
// The key a click on menu title `title` stands for.
int16_t menu_title_key(int16_t title);
