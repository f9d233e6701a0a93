/*
 * Turns a source string into a glyph of 0 and 1 cells: the text is split into a font name and a
 * code point, the font is opened or taken from a per-thread cache, and its anti-aliased coverage
 * is thresholded onto the grid. read_font_source runs that whole path, while open_font_source
 * stops once the font is open and known to have the character. Failures come back as false or null
 * with a reason, before the cells or the code point are written.
 */
#include "fontsource/font_glyph.h"

#include <memory>

#include "fontfile/code_points.h"
#include "model/model.h"

glyph_frame grid_frame(int baseline_row, double scale) {
    glyph_frame f;
    f.pixels_per_em = GRID_SIZE * scale;
    f.origin_x = 0;
    f.baseline_y = baseline_row * scale;
    f.width = f.height = int(GRID_SIZE * scale + 0.5);
    return f;
}

std::optional<uint32_t> parse_character(const std::string& text) {
    uint32_t cp = 0;
    std::string reason;
    if (!parse_character_or_code_point(text, cp, reason) || cp < 0x20 || cp == 0x7F)
        return std::nullopt;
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
        // U+4E2D takes this branch and becomes 0xE4, 0xB8, 0xAD: the top 4 bits, then two groups
        // of 6.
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
    // Trying colons from the right lets CHAR itself be a colon: Foo:: fails at index 4, where
    // nothing follows, then succeeds at 3 with the name Foo and the character ':'. A colon at
    // index 0 ends the search.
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
    // cells runs column by column while the bitmap is stored row by row, so cell (2, 3) goes to
    // index 2 * 256 + 3 = 515.
    for (int x = 0; x < GRID_SIZE; x++)
        for (int y = 0; y < GRID_SIZE; y++)
            cells[x * GRID_SIZE + y] = cover.at(x, y) >= GRID_INK_COVERAGE ? 1 : 0;
    return true;
}

const installed_font* open_font_source(const std::string& source, uint32_t& code_point,
                                       std::string& reason) {
    font_glyph_name name;
    if (!parse_font_source(source, name, reason)) return nullptr;
    if (name.font.empty()) {
        reason = "no family or font file before the character";
        return nullptr;
    }
    thread_local std::string last_name;
    thread_local std::unique_ptr<installed_font> last;
    // The returned pointer belongs to this cache and dies when the thread next asks for another
    // name, even if that open fails. After a failure last is null, so the stale last_name is not
    // consulted.
    if (!last || last_name != name.font) {
        last.reset();
        last = installed_font::open(name.font, reason);
        if (!last) return nullptr;
        last_name = name.font;
    }
    if (!last->has_character(name.code_point)) {
        reason = last->description() + " has no character " + code_point_text(name.code_point);
        return nullptr;
    }
    code_point = name.code_point;
    return last.get();
}

bool read_font_source(const std::string& source, int baseline_row, uint8_t* cells,
                      uint32_t& code_point, std::string& reason) {
    uint32_t cp = 0;
    const installed_font* font = open_font_source(source, cp, reason);
    if (!font || !render_onto_grid(*font, cp, baseline_row, cells, reason)) return false;
    code_point = cp;
    return true;
}
