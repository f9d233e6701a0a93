// The open pull-down menu: its keys and clicks until an item is chosen, the
// menu is closed or another menu is asked for.
#pragma once

#include <cstdint>
#include <optional>

struct MenuChoice {
    int16_t menu, item;
};

// The item chosen with Enter (or a click), for the caller to carry out; none
// when the menu was closed or a key switched to another menu (key_pending).
std::optional<MenuChoice> run_menu(int16_t menu);
