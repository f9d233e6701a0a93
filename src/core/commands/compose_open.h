// Composing a character from the parts of an installed font into
// glyph_bitmap, from the file menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The description as the editor's text fields take it (they type ASCII):
// its characters as code points in hexadecimal, U+ before each optional,
// separated by spaces or commas ("2FF0 738B 83B9" is the description
// side by side of 王 and 莹). The UTF-8 text, or nothing for other text.
std::optional<std::string> typed_description(const std::string& text);

// Asks for the description and the font, composes the character and puts
// it into glyph_bitmap. 1: composed; 0: cancelled, or a description, font
// or part that is not there (said with the file error), glyph_bitmap
// untouched.
int16_t open_composed_glyph();
