/*
 * Runs one open menu from opening to closing. run_menu draws the menu, then repeats a cycle of
 * reading an event, letting act_on_menu_key update the shared interaction and menu_state, and
 * moving the highlight if the current item changed. Enter, Esc or a pending key ends the cycle.
 * The result is a choice to carry out, or nothing when the menu was left or another key is handed
 * back.
 */
#include "ui/menu_loop.h"

#include "input/events.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/surface.h"
#include "ui/menu.h"

namespace {

// Keys that close the open menu and hand the key back to the main loop,
// which switches to a neighbouring menu or to the menu of the Alt key.
constexpr int16_t switch_keys[] = {KEY_LEFT, KEY_RIGHT, KEY_ALT_F, KEY_ALT_E, KEY_ALT_O, KEY_ALT_H};

// Shortcut keys that carry out an item of the menu that lists them, whichever
// menu is open.
struct Shortcut {
    int16_t key, menu, item;
};
constexpr Shortcut shortcuts[] = {
    {KEY_INSERT, MENU_EDIT, 1}, {KEY_DELETE, MENU_EDIT, 2}, {KEY_ALT_L, MENU_EDIT, 3},
    {KEY_ALT_S, MENU_EDIT, 4},  {KEY_ALT_I, MENU_EDIT, 5},  {KEY_ALT_A, MENU_EDIT, 6},
    {'+', MENU_CONTOURS, 0},    {'=', MENU_CONTOURS, 0},    {'-', MENU_CONTOURS, 1},
};

void act_on_menu_key(int16_t menu) {
    const int16_t key = interaction.last_key;
    const int16_t n = menu_table[menu].item_count;
    if (key == KEY_UP) {
        // The highlight wraps at both ends: with 4 items, Up from 0 goes to 3 and Down from 3 goes
        // to 0.
        menu_state.menu_cur_item =
            menu_state.menu_cur_item == 0 ? int16_t(n - 1) : int16_t(menu_state.menu_cur_item - 1);
        return;
    }
    if (key == KEY_DOWN) {
        menu_state.menu_cur_item =
            menu_state.menu_cur_item >= n - 1 ? int16_t(0) : int16_t(menu_state.menu_cur_item + 1);
        return;
    }
    for (int16_t k : switch_keys) {
        if (key == k) {
            // key_pending ends the loop in run_menu while last_key keeps the key for the main
            // loop.
            interaction.key_pending = 1;
            menu_state.remembered_item[menu] = menu_state.menu_cur_item;
            return;
        }
    }
    for (const Shortcut& s : shortcuts) {
        if (key == s.key) {
            // The shortcut is turned into Enter on its own menu and item, so run_menu ends and
            // returns it like an ordinary choice.
            interaction.active_menu = s.menu;
            menu_state.menu_cur_item = s.item;
            interaction.last_key = KEY_ENTER;
            return;
        }
    }
}

}  // namespace

std::optional<MenuChoice> run_menu(int16_t menu) {
    if (menu < 0 || menu >= MENU_COUNT) return std::nullopt;
    gfx::set_viewport(0, 0, 639, 639);
    mouse_hide();
    open_menu(menu);
    menu_state.menu_cur_item = menu_state.remembered_item[menu];
    draw_menu_item(menu_state.menu_cur_item, 1, menu);
    mouse_show();

    // A key left from the previous menu would otherwise end the loop before the first event.
    interaction.last_key = 0;
    interaction.key_pending = 0;
    while (interaction.key_pending == 0 && interaction.last_key != KEY_ENTER &&
           interaction.last_key != KEY_ESC) {
        // Noted before the event is read, so a change made during get_event moves the highlight
        // too.
        menu_state.menu_prev_item = menu_state.menu_cur_item;
        // Events are read with the view starting at y 40, but menus are drawn in physical pixels,
        // hence the switch back right after.
        gfx::set_viewport(0, 40, 639, 479);
        interaction.last_key = get_event(menu);
        gfx::set_viewport(0, 0, 639, 479);
        act_on_menu_key(menu);
        if (menu_state.menu_cur_item != menu_state.menu_prev_item) {
            mouse_hide();
            draw_menu_item(menu_state.menu_prev_item, 0, menu);
            // After a shortcut the item may belong to another menu: Alt+A with the file menu open
            // gives item 6 of 4, which draw_menu_item ignores.
            draw_menu_item(menu_state.menu_cur_item, 1, menu);
            mouse_show();
        }
    }

    mouse_hide();
    close_menu();
    mouse_show();
    gfx::set_viewport(0, 40, 639, 479);

    // A switch key leaves the focus as it is.
    if (interaction.last_key == KEY_ESC || interaction.last_key == KEY_ENTER)
        interaction.input_focus = FOCUS_WORK;
    if (interaction.last_key == KEY_ENTER && interaction.active_menu >= 0 &&
        interaction.active_menu < MENU_COUNT) {
        // Stored under active_menu, which a shortcut may have changed, so the menu that was open
        // keeps its own remembered item. Esc stores nothing.
        menu_state.remembered_item[interaction.active_menu] = menu_state.menu_cur_item;
        return MenuChoice{interaction.active_menu, menu_state.menu_cur_item};
    }
    return std::nullopt;
}
