// Code points as people write them: a character itself (UTF-8) or U+XXXX;
// the kinds of code point a font must not map (surrogates, noncharacters)
// and the ones it should avoid (private use); variation selectors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The code point of text holding exactly one UTF-8 character; nullopt for
// none, more, or malformed bytes.
std::optional<uint32_t> single_character(const std::string& text);

// A noncharacter: U+FDD0..U+FDEF and the last two of every plane.
inline bool is_noncharacter(uint32_t u) {
    return (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE;
}

// The Private Use Area of the BMP and planes 15 and 16.
inline bool is_private_use(uint32_t u) {
    return (u >= 0xE000 && u <= 0xF8FF) || (u >= 0xF0000 && u <= 0x10FFFD);
}

// The number N of variation selector VSN (1..256), or 0 for another code
// point.
inline int variation_selector_number(uint32_t u) {
    if (u >= 0xFE00 && u <= 0xFE0F) return int(u - 0xFE00) + 1;
    if (u >= 0xE0100 && u <= 0xE01EF) return int(u - 0xE0100) + 17;
    return 0;
}

// "U+XXXX" (1 to 6 hex digits) or a single character, as a code point a
// glyph may be mapped to: at most U+10FFFF, no surrogate, no noncharacter.
// False with a reason quoting the text.
bool parse_character_or_code_point(const std::string& text, uint32_t& out, std::string& reason);

// "U+XXXX" or a single character that is a variation selector VS1..VS256.
// False with a reason; is_code_point_form tells whether the text was a code
// point at all (a glyph name may stand in the same place).
bool parse_variation_selector(const std::string& text, uint32_t& out, std::string& reason,
                              bool& is_code_point_form);

// "U+XXXX" with at least four digits, as messages and CSS write code points.
std::string code_point_text(uint32_t u);
