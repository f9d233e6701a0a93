// Where the latest pointer read lies: the restore button, the work area, a
// menu title or an item of the open menu.
#pragma once

#include <cstdint>

int16_t hit_test(int16_t mode, int16_t& index);
int16_t hit_restore_button();
int16_t hit_work_area();
int16_t hit_menu_title();
int16_t hit_menu_item(int16_t menu);
