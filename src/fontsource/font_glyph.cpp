#include "fontsource/font_glyph.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "model/model.h"

glyph_frame grid_frame(int baseline_row, double scale) {
    glyph_frame f;
    f.pixels_per_em = GRID_SIZE * scale;
    f.origin_x = 0;
    f.baseline_y = baseline_row * scale;
    f.width = f.height = int(GRID_SIZE * scale + 0.5);
    return f;
}

namespace {

// The code point of one whole UTF-8 character at text, its length in len.
std::optional<uint32_t> decode_utf8(const std::string& text, size_t at, size_t& len) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const size_t left = text.size() - at;
    if (left == 0) return std::nullopt;
    uint32_t cp;
    size_t n;
    if (s[0] < 0x80) {
        cp = s[0], n = 1;
    } else if ((s[0] & 0xE0) == 0xC0) {
        cp = s[0] & 0x1Fu, n = 2;
    } else if ((s[0] & 0xF0) == 0xE0) {
        cp = s[0] & 0x0Fu, n = 3;
    } else if ((s[0] & 0xF8) == 0xF0) {
        cp = s[0] & 0x07u, n = 4;
    } else {
        return std::nullopt;
    }
    if (n > left) return std::nullopt;
    for (size_t i = 1; i < n; i++) {
        if ((s[i] & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (s[i] & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode's end are not
    // characters.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    len = n;
    return cp;
}

bool valid_code_point(uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

}  // namespace

std::optional<uint32_t> parse_character(const std::string& text) {
    if (text.size() >= 3 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+') {
        if (text.size() > 8) return std::nullopt;  // 1 to 6 digits
        uint32_t cp = 0;
        for (size_t i = 2; i < text.size(); i++) {
            if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
            const char c = char(std::tolower(static_cast<unsigned char>(text[i])));
            cp = cp * 16 + uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        if (!valid_code_point(cp)) return std::nullopt;
        return cp;
    }
    size_t len = 0;
    std::optional<uint32_t> cp = decode_utf8(text, 0, len);
    if (!cp || len != text.size() || *cp < 0x20 || *cp == 0x7F) return std::nullopt;
    return cp;
}

std::string utf8_of(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

bool is_font_source(const std::string& source) { return source.rfind("font:", 0) == 0; }

bool parse_font_source(const std::string& source, font_glyph_name& out, std::string& reason) {
    if (!is_font_source(source)) {
        reason = "not a font:FAMILY:CHAR source";
        return false;
    }
    const std::string rest = source.substr(5);
    for (size_t colon = rest.rfind(':'); colon != std::string::npos && colon > 0;
         colon = rest.rfind(':', colon - 1)) {
        std::optional<uint32_t> cp = parse_character(rest.substr(colon + 1));
        if (!cp) continue;
        out.font = rest.substr(0, colon);
        out.code_point = *cp;
        return true;
    }
    reason = "not font:FAMILY:CHAR or font:FILE:CHAR (CHAR one character or U+XXXX)";
    return false;
}

bool render_onto_grid(const installed_font& font, uint32_t cp, int baseline_row, uint8_t* cells,
                      std::string& reason) {
    coverage_bitmap cover;
    if (!font.render(cp, grid_frame(baseline_row), cover, reason)) return false;
    for (int x = 0; x < GRID_SIZE; x++)
        for (int y = 0; y < GRID_SIZE; y++)
            cells[x * GRID_SIZE + y] = cover.at(x, y) >= GRID_INK_COVERAGE ? 1 : 0;
    return true;
}

bool read_font_source(const std::string& source, int baseline_row, uint8_t* cells,
                      uint32_t& code_point, std::string& reason) {
    font_glyph_name name;
    if (!parse_font_source(source, name, reason)) return false;
    if (name.font.empty()) {
        reason = "no family or font file before the character";
        return false;
    }
    // The last font stays open: a run of sources from one family opens it once.
    thread_local std::string last_name;
    thread_local std::unique_ptr<installed_font> last;
    if (!last || last_name != name.font) {
        last.reset();
        last = installed_font::open(name.font, reason);
        if (!last) return false;
        last_name = name.font;
    }
    if (!last->has_character(name.code_point)) {
        reason = last->description() + " has no character " + code_point_text(name.code_point);
        return false;
    }
    if (!render_onto_grid(*last, name.code_point, baseline_row, cells, reason)) return false;
    code_point = name.code_point;
    return true;
}
