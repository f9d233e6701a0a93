// The codes of the edit commands run_command carries out; keys and menu
// items are turned into them.
#pragma once

#include <cstdint>

// Identifies each edit command by a number that run_command looks up in its table, where the first
// match wins, so values must stay distinct but may have gaps.
constexpr int16_t CMD_ADD_POINT = 1;
constexpr int16_t CMD_DELETE_POINT = 2;
constexpr int16_t CMD_SET_LINE = 3;
constexpr int16_t CMD_SET_SMOOTH_FORWARD = 4;
constexpr int16_t CMD_SET_SMOOTH_BACKWARD = 5;
constexpr int16_t CMD_SET_SMOOTH_BOTH = 6;
constexpr int16_t CMD_KEY_HELP = 7;
constexpr int16_t CMD_MOUSE_HELP = 8;
constexpr int16_t CMD_MOVE_POINT = 10;
constexpr int16_t CMD_SELECT_POINT = 11;
// Needs a non-empty work contour but, unlike the point edits, runs without a fresh undo copy; item
// 0 of the edit menu issues it at once.
constexpr int16_t CMD_RESTORE = 13;
constexpr int16_t CMD_FIT_CONTOUR = 18;
// Two contour menu items share this code; the one walking the traced set first sets
// interaction.restore_pending to 1.
constexpr int16_t CMD_NEXT_CONTOUR = 19;
constexpr int16_t CMD_PREVIOUS_CONTOUR = 20;
constexpr int16_t CMD_OPEN_IMAGE = 21;
constexpr int16_t CMD_OPEN_MATRIX = 22;
constexpr int16_t CMD_STORE_CONTOUR = 24;
constexpr int16_t CMD_DELETE_CONTOUR = 25;
constexpr int16_t CMD_SAVE_FONT = 26;
constexpr int16_t CMD_ADD_CONTOUR = 27;
constexpr int16_t CMD_ADD_GLYPH_CONTOUR = 30;
constexpr int16_t CMD_DELETE_GLYPH_CONTOUR = 31;
constexpr int16_t CMD_SAVE_UFO_GLYPH = 32;
constexpr int16_t CMD_OPEN_UFO_GLYPH = 33;
constexpr int16_t CMD_OPEN_FONT_GLYPH = 36;
constexpr int16_t CMD_OPEN_COMPOSED = 40;
