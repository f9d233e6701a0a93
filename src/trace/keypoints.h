// Key points on a chain of direction codes.
#pragma once

#include <cstdint>

constexpr uint8_t KEY_MARK = 0x80;

void find_key_points(uint8_t* a, int16_t n);
