// The events of the editor harness's input, shared with the seed maker.
#pragma once

#include <cstdint>
#include <vector>

#include "input/key_codes.h"

namespace editor_events {

inline const char* const KEYS[] = {
    "+",          "=",           "-",           "Shift+=",   "Shift+-", "a",     "d",
    "m",          "s",           "Alt+R",       "Ins",       "Del",     "Alt+L", "Alt+S",
    "Alt+I",      "Shift+Alt+I", "Alt+A",       "Home",      "End",     "PgUp",  "PgDn",
    "Shift+PgUp", "Shift+PgDn",  "Up",          "Down",      "Left",    "Right", "Shift+Up",
    "Shift+Down", "Shift+Left",  "Shift+Right", "Enter",     "Enter",   "Enter", "Esc",
    "Esc",        "Alt+F",       "Alt+E",       "Alt+O",     "Alt+H",   "F1",    "Backspace",
    "Space",      "y",           "n",           "Y",         "N",       "g",     "q",
    "Q",          "Alt+F4",      "0",           "1",         "2",       "3",     "4",
    "5",          "8",           "9",           ".",         ":",       "\\",    "x",
    "Shift+Kp2",  "Shift+Kp4",   "Shift+Kp6",   "Shift+Kp8", "A",       "D",     "M",
    "S",
};
inline constexpr int KEY_COUNT = int(sizeof KEYS / sizeof KEYS[0]);

constexpr uint8_t FIRST_NAME = 160;   // 160 + n: file name n typed, then Enter
constexpr uint8_t FIRST_MOUSE = 192;  // 192 + buttons, then x and y bytes

// x and y bytes of a screen position.
inline void add_mouse(std::vector<uint8_t>& out, int x, int y, int buttons) {
    out.push_back(uint8_t(FIRST_MOUSE + buttons));
    out.push_back(uint8_t((x * 256 + 255) / 640));
    out.push_back(uint8_t((y * 256 + 255) / 480));
}

}  // namespace editor_events
