// The event stream: keys, and mouse actions turned into key codes.
#pragma once

#include <cstdint>

int16_t get_event(int16_t menu);
int16_t hit_test(int16_t mode, int16_t& index);
int16_t hit_restore_button();
int16_t hit_work_area();
int16_t hit_menu_title();
int16_t hit_menu_item(int16_t menu);
