// The edit command dispatcher and the menu actions.
#pragma once

#include <cstdint>

void run_command(int16_t code);
void menu_action(int16_t menu, int16_t item);
