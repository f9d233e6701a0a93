/*
 * Reads one code point from text, written either as U+ and hex digits or as a single UTF-8
 * character. Both public parsers go through read_form and then apply their own test: one refuses
 * values a glyph may not be mapped to, the other accepts variation selectors alone. The value is
 * stored before those tests, so out may hold a rejected value when a parser returns false.
 */
#include "fontfile/code_points.h"

#include <cstdio>

namespace {

bool parse_hex_digits(const std::string& digits, uint32_t& out) {
    // Six digits may still exceed U+10FFFF; the callers test for that, so the message can name the
    // real cause.
    if (digits.empty() || digits.size() > 6) return false;
    out = 0;
    for (char c : digits) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (v < 0) return false;
        out = out * 16 + uint32_t(v);
    }
    return true;
}

// "U+" followed by hex digits, or one character; false for anything else.
bool read_form(const std::string& text, uint32_t& out, bool& is_code_point_form) {
    // The prefix alone decides the form: "U+XYZ" is a faulty code point and is not tried as a
    // character.
    is_code_point_form = text.size() >= 2 && text[0] == 'U' && text[1] == '+';
    if (is_code_point_form) return parse_hex_digits(text.substr(2), out);
    std::optional<uint32_t> c = single_character(text);
    if (!c) return false;
    is_code_point_form = true;
    out = *c;
    return true;
}

}  // namespace

std::optional<uint32_t> single_character(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    if (n == 0) return std::nullopt;
    const unsigned char c = p[0];
    int more = c < 0x80                 ? 0
               : c >= 0xC2 && c < 0xE0  ? 1
               : c >= 0xE0 && c < 0xF0  ? 2
               : c >= 0xF0 && c <= 0xF4 ? 3
                                        : -1;
    // An exact length refuses a second character and also lets the loop read p[k] without a bounds
    // test.
    if (more < 0 || n != size_t(more) + 1) return std::nullopt;
    uint32_t u = more == 0 ? c : c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if ((p[k] & 0xC0) != 0x80) return std::nullopt;
        u = u << 6 | (p[k] & 0x3F);
    }
    // Overlong forms, and values past U+10FFFF.
    if ((more == 2 && u < 0x800) || (more == 3 && u < 0x10000) || u > 0x10FFFF) return std::nullopt;
    return u;
}

bool parse_character_or_code_point(const std::string& text, uint32_t& out, std::string& reason) {
    bool form = false;
    if (!read_form(text, out, form)) {
        reason = "'" + text + "' is neither a character nor a code point U+XXXX";
        return false;
    }
    if (out > 0x10FFFF) {
        reason = text + " is beyond U+10FFFF";
        return false;
    }
    if (out >= 0xD800 && out <= 0xDFFF) {
        reason = text + " is a surrogate";
        return false;
    }
    if (is_noncharacter(out)) {
        reason = text + " is a noncharacter";
        return false;
    }
    return true;
}

bool parse_variation_selector(const std::string& text, uint32_t& out, std::string& reason,
                              bool& is_code_point_form) {
    bool form = false;
    // The variation_selector_number tests below run only when read is true, since out may be unset
    // otherwise. "U+4E00" counts as a code point form, but 龍 does not, so a caller can take it as
    // a name.
    const bool read = read_form(text, out, form);
    // A single character that is no selector may be a glyph name.
    is_code_point_form = text.rfind("U+", 0) == 0 || (read && variation_selector_number(out));
    if (!read || !variation_selector_number(out)) {
        reason = "'" + text + "' is not a variation selector (VS1 to VS256: U+FE00..U+FE0F, " +
                 "U+E0100..U+E01EF)";
        return false;
    }
    return true;
}

std::string code_point_text(uint32_t u) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(u));
    return text;
}
