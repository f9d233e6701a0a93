/*
 * Adapts an installed font to the composer and reads the `compose:` source string. The string is
 * split at its first @ into a description and a font name. The font is opened, wrapped as a render
 * function that remembers its drawings, and handed with the description to compose_from_font,
 * whose grid is copied out only on success.
 */
#include "compose/font_parts.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "compose/compose.h"
#include "fontsource/font_glyph.h"

glyph_render installed_font_render(const installed_font& font, int baseline_row) {
    // Shared ownership lets copies of the returned function use one cache; a null entry records a
    // character that could not be drawn, so it is not tried again.
    auto drawn = std::make_shared<std::unordered_map<char32_t, std::unique_ptr<ink_grid>>>();
    return [&font, baseline_row, drawn](char32_t c, ink_grid& out) {
        auto it = drawn->find(c);
        if (it == drawn->end()) {
            std::unique_ptr<ink_grid> g;
            std::string reason;
            if (font.has_character(uint32_t(c))) {
                g = std::make_unique<ink_grid>();
                if (!render_onto_grid(font, uint32_t(c), baseline_row, g->cells.data(), reason))
                    g.reset();
            }
            it = drawn->emplace(c, std::move(g)).first;
        }
        if (!it->second) return false;
        out = *it->second;
        return true;
    };
}

bool compose_with_font(const ids_node& ids, const std::string& font, int baseline_row,
                       uint8_t* cells, std::string& reason) {
    std::unique_ptr<installed_font> f = installed_font::open(font, reason);
    if (!f) return false;
    ink_grid out;
    if (!compose_from_font(ids, installed_font_render(*f, baseline_row), out, reason)) {
        reason += " (" + f->description() + ")";
        return false;
    }
    std::memcpy(cells, out.cells.data(), out.cells.size());
    return true;
}

bool is_compose_source(const std::string& source) { return source.rfind("compose:", 0) == 0; }

bool parse_compose_source(const std::string& source, ids_node& ids, std::string& font,
                          std::string& reason) {
    // The prefix must have been checked with is_compose_source first, as substr throws on a string
    // shorter than the prefix.
    const std::string rest = source.substr(std::strlen("compose:"));
    const size_t at = rest.find('@');
    if (at == std::string::npos || at + 1 == rest.size()) {
        reason = "a compose source is compose:DESCRIPTION@FONT";
        return false;
    }
    if (!parse_ids(rest.substr(0, at), ids, reason)) return false;
    font = rest.substr(at + 1);
    return true;
}
