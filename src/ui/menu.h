// The menu bar, the pull-down menus and their table.
#pragma once

#include <cstdint>

constexpr int16_t MENU_FILE = 0;
constexpr int16_t MENU_EDIT = 1;
constexpr int16_t MENU_CONTOURS = 2;
constexpr int16_t MENU_HELP = 3;
constexpr int MENU_COUNT = 4;

struct MenuEntry {
    const char* title_text;  // start-up title; the edit menu's current one is menu_title(1)
    int16_t title_col, title_row, title_width;
    int16_t drop_col, drop_row, drop_width;
    int16_t item_count;
    int16_t hot_key;
    const char* const* item_texts;
};

extern const MenuEntry menu_table[MENU_COUNT];

const char* menu_title(int16_t menu);  // the title as currently shown
void draw_menu_bar();
void draw_menu_title(int16_t menu, int16_t state);
void draw_menu_item(int16_t item, int16_t state, int16_t menu);
void open_menu(int16_t menu);
void close_menu();

// Physical pixel rectangles of a menu (origin at the top-left of the screen).
struct MenuRect {
    int16_t x1, y1, x2, y2;
};
MenuRect menu_title_box(int16_t menu);
MenuRect menu_title_save_rect(int16_t menu);    // what open_menu saves under the title
MenuRect menu_title_buffer_rect(int16_t menu);  // what its buffer is sized for
MenuRect menu_drop_save_rect(int16_t menu);
MenuRect menu_drop_box(int16_t menu);
MenuRect menu_item_box(int16_t menu, int16_t item);
bool menu_is_open();
