// Key codes of the event stream: the character code, or the BIOS scan code
// * 256 for keys without one.
#pragma once

#include <cstdint>

constexpr int16_t KEY_ENTER = 13;
constexpr int16_t KEY_ESC = 27;
constexpr int16_t KEY_ALT_R = 0x1300;
constexpr int16_t KEY_ALT_F = 0x2100;
constexpr int16_t KEY_ALT_E = 0x1200;
constexpr int16_t KEY_ALT_O = 0x1800;
constexpr int16_t KEY_ALT_H = 0x2300;
constexpr int16_t KEY_ALT_L = 0x2600;
constexpr int16_t KEY_ALT_S = 0x1F00;
constexpr int16_t KEY_ALT_I = 0x1700;
constexpr int16_t KEY_ALT_A = 0x1E00;
constexpr int16_t KEY_ALT_F4 = 0x6B00;
constexpr int16_t KEY_INSERT = 0x5200;
constexpr int16_t KEY_DELETE = 0x5300;
constexpr int16_t KEY_HOME = 0x4700;
constexpr int16_t KEY_END = 0x4F00;
constexpr int16_t KEY_PGUP = 0x4900;
constexpr int16_t KEY_PGDN = 0x5100;
constexpr int16_t KEY_UP = 0x4800;
constexpr int16_t KEY_DOWN = 0x5000;
constexpr int16_t KEY_LEFT = 0x4B00;
constexpr int16_t KEY_RIGHT = 0x4D00;
