// Where the latest pointer read lies: the restore button, the work area, a
// menu title or an item of the open menu.
#pragma once

#include <cstdint>

enum class HitMode : int16_t {
    WorkFocus,  // the restore button, the work area, then the menu titles
    MenuFocus,  // the items of one menu
};

enum class HitArea : int16_t { None, RestoreButton, WorkArea, MenuTitle, MenuItem };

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
