/*
 * Turns the text of a map into entries and converts between code points and the file or glyph
 * names that carry them. parse_code_map works row by row: it splits fields, classifies the key by
 * its characters, reads the code point, then settles whether a third field is a selector or a
 * glyph name. It stops at the first fault, with line naming the row. The two lookups scan the
 * entries and return pointers into that vector, so a result holds only while the entries stay
 * unchanged.
 */
#include "fontfile/code_map.h"

#include <cstdio>

#include "fontfile/code_points.h"
#include "fontfile/layout.h"

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Up to six hex digits; false for none, more, or other characters.
bool parse_hex(const std::string& digits, uint32_t& out) {
    // Six digits give at most 0xFFFFFF, so the sum below cannot overflow; the range of the code
    // point is left to the caller.
    if (digits.empty() || digits.size() > 6) return false;
    out = 0;
    for (char c : digits) {
        if (!is_hex(c)) return false;
        // Setting bit 0x20 folds A..F onto a..f, so both cases give 10..15. "4E00" runs through 4,
        // 78, 1248 to 19968.
        out = out * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return true;
}

bool valid_glyph_name(const std::string& name, std::string& reason) {
    if (!valid_xml_text(name)) {
        reason = "the glyph name is not UTF-8 text without control characters";
        return false;
    }
    if (name[0] == '.' && name != ".notdef") {
        reason = "glyph name '" + name + "' starts with a period";
        return false;
    }
    return true;
}

}  // namespace

bool valid_xml_text(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        int more = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        if (more < 0) return false;
        // Keeps the payload bits of the lead byte. For 龍 (E9 BE 8D) more is 2, the mask is 0x0F
        // and u starts at 9; the two following bytes bring it to 0x27E and then 0x9F8D.
        uint32_t u = c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            // The length is tested before the byte is read, so a sequence cut off by the end of
            // the text is refused.
            if (i + size_t(k) >= n || (p[i + size_t(k)] & 0xC0) != 0x80) return false;
            u = u << 6 | (p[i + size_t(k)] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((more == 2 && u < 0x800) || (more == 3 && u < 0x10000) || !valid_code_point(u))
            return false;
        i += size_t(more) + 1;
    }
    return true;
}

const code_map_entry* code_map::find_code(int code) const {
    for (const code_map_entry& e : entries)
        if (e.is_code && e.code == code) return &e;
    return nullptr;
}

const code_map_entry* code_map::find_source(const std::string& name) const {
    for (const code_map_entry& e : entries)
        if (!e.is_code && e.key == name) return &e;
    return nullptr;
}

bool parse_code_point(const std::string& text, uint32_t& out, std::string& reason) {
    if (parse_character_or_code_point(text, out, reason)) return true;
    // This depends on the wording in parse_character_or_code_point: only its reason for an
    // unreadable form contains "neither". If that message changes, this one must follow; the
    // range, surrogate and noncharacter reasons pass through as they are.
    if (reason.find("neither") != std::string::npos)
        reason = "'" + text + "' is not a code point U+XXXX or a character";
    return false;
}

bool parse_code_map(const std::string& text, code_map& out, int& line, std::string& reason) {
    // Only the entries are reset, and out.file is kept. After a fault, the entries of the rows
    // before it remain in out.
    out.entries.clear();
    line = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last row without a newline still counts; at then moves past the size and ends the
        // loop.
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(at, end - at);
        at = end + 1;
        ++line;
        // Fields split at blanks; a '#' at a field's start begins a comment.
        std::vector<std::string> fields;
        for (size_t i = 0; i < row.size();) {
            while (i < row.size() && is_space(row[i])) ++i;
            if (i >= row.size() || row[i] == '#') break;
            size_t j = i;
            while (j < row.size() && !is_space(row[j])) ++j;
            fields.push_back(row.substr(i, j - i));
            i = j;
        }
        if (fields.empty()) continue;
        if (fields.size() < 2 || fields.size() > 4) {
            reason = "expected KEY U+XXXX [SELECTOR] [GLYPHNAME]";
            return false;
        }
        code_map_entry e;
        e.key = fields[0];
        e.line = line;
        bool digits = true;
        // Fields are never empty, so a key that passes has at least one digit. "8801" is a
        // character code, while "8801.png" is a source name.
        for (char c : e.key) digits = digits && c >= '0' && c <= '9';
        if (digits) {
            e.is_code = true;
            // The length is tested first because std::stoi throws on a number too large for int. A
            // longer key goes to the check as -1.
            e.code = e.key.size() <= 4 ? std::stoi(e.key) : -1;
            if (!valid_char_code(e.code)) {
                reason = "'" + e.key + "' is not a character code of rows 88..91, columns 1..94";
                return false;
            }
        }
        if (!parse_code_point(fields[1], e.unicode, reason)) return false;
        size_t name_field = 2;
        if (fields.size() >= 3) {
            // A third field in the form of a code point is a variation
            // selector; anything else there is the glyph name.
            bool selector_form = false;
            // There are three outcomes: a selector moves the glyph name to the fourth field,
            // another U+ form such as U+4E00 is a fault, and anything else is taken as the glyph
            // name. In the last case the selector must be set back to 0, because the attempt may
            // have stored a character there: "A" leaves 65.
            if (parse_variation_selector(fields[2], e.selector, reason, selector_form))
                name_field = 3;
            else if (selector_form)
                return false;
            else
                e.selector = 0;
        }
        // Catches four fields whose third is no selector: name_field is still 2, and 4 > 3. With a
        // selector it is 3, and four fields pass.
        if (fields.size() > name_field + 1) {
            reason = "expected KEY U+XXXX [SELECTOR] [GLYPHNAME]";
            return false;
        }
        if (fields.size() == name_field + 1) {
            e.glyph_name = fields[name_field];
            if (!valid_glyph_name(e.glyph_name, reason)) return false;
        }
        // Keys are compared as text over all earlier rows, so each key occurs once and a lookup by
        // source name has at most one match.
        for (const code_map_entry& prior : out.entries)
            if (prior.key == e.key) {
                reason = "'" + e.key + "' is mapped already on line " + std::to_string(prior.line);
                return false;
            }
        out.entries.push_back(std::move(e));
    }
    return true;
}

std::optional<uint32_t> code_point_of_file_name(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The stem ends at the first period, not the last: "uni4E00.alt.png" gives "uni4E00". At least
    // one character must follow that period.
    size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 >= name.size()) return std::nullopt;
    std::string stem = name.substr(0, dot);
    // A one-letter ASCII name (a.dm, 1.png) is more often a scratch name
    // than a character's.
    if (std::optional<uint32_t> c = single_character(stem))
        return *c >= 0xA0 && valid_code_point(*c) && !is_noncharacter(*c) ? c : std::nullopt;
    std::string digits;
    // The longest prefix has to come first. Tested as "u", the name "uni4E00" would leave
    // "ni4E00", which is not hex.
    if (stem.rfind("uni", 0) == 0)
        digits = stem.substr(3);
    else if (stem.rfind("U+", 0) == 0)
        digits = stem.substr(2);
    else if (stem.rfind("u", 0) == 0)
        digits = stem.substr(1);
    else
        return std::nullopt;
    uint32_t u = 0;
    // The lower limit of four digits is set here, and the upper limit of six comes from parse_hex.
    if (digits.size() < 4 || !parse_hex(digits, u) || !valid_code_point(u) || is_noncharacter(u))
        return std::nullopt;
    return u;
}

std::string glyph_name_of(uint32_t unicode) {
    char name[24];
    // 0x4E00 gives "uni4E00" and 0x20000 gives "u20000", both forms that code_point_of_file_name
    // reads back.
    std::snprintf(name, sizeof name, unicode > 0xFFFF ? "u%X" : "uni%04X", unsigned(unicode));
    return name;
}
