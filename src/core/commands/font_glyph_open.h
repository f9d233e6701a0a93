// Opening a character of an installed font into glyph_bitmap, from the file
// menu or from the launcher's --font-glyph.
#pragma once

#include <cstdint>
#include <string>

// The glyph the editor opens at start-up: a family or a font file (a host
// path) and the character's code point.
void set_startup_font_glyph(const std::string& font, uint32_t code_point);
bool startup_font_glyph_pending();

// Asks for the family and the character (or takes the start-up glyph) and
// renders the character onto the grid as the tool's font:FAMILY:CHAR does.
// 1: glyph_bitmap holds it; 0: cancelled, or a family or character that is
// not there (said with the file error), glyph_bitmap untouched.
int16_t open_font_glyph();
