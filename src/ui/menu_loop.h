#pragma once

#include <cstdint>

void run_menu(int16_t menu);
