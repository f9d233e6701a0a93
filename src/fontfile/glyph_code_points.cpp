/*
 * Derives names, message texts and lib entries from a glyph's code point and variation selector,
 * where selector 0 stands for a plain glyph. assign_mapped_name sets the selector and name that
 * the other functions read, so it has to run before them.
 */
#include "fontfile/glyph_code_points.h"

#include <cstdio>

#include "fontfile/code_points.h"

namespace {

std::string hex(uint32_t u) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(u));
    return text;
}

}  // namespace

// A name from the map is taken as it is, without a suffix. Without one, g.unicode must be set, as
// the name is made from it.
void assign_mapped_name(ufo_glyph& g, const code_map_entry* m) {
    g.selector = m ? m->selector : 0;
    if (m && !m->glyph_name.empty()) {
        g.name = m->glyph_name;
        return;
    }
    g.name = glyph_name_of(*g.unicode);
    if (g.selector) g.name += ".vs" + std::to_string(variation_selector_number(g.selector));
}

std::string sequence_text(const ufo_glyph& g) {
    std::string text = code_point_text(*g.unicode);
    if (g.selector) {
        text += ' ';
        text += code_point_text(g.selector);
    }
    return text;
}

std::string map_lines_of(const code_map* map, const ufo_glyph& g) {
    std::string lines;
    if (map && g.unicode)
        for (const code_map_entry& e : map->entries)
            if (e.unicode == *g.unicode && e.selector == g.selector) {
                lines += lines.empty() ? " (" : ", ";
                lines += map->file + ":" + std::to_string(e.line);
            }
    return lines.empty() ? lines : lines + ")";
}

size_t private_use_count(const std::vector<ufo_glyph>& glyphs) {
    size_t n = 0;
    for (const ufo_glyph& g : glyphs)
        if (std::optional<uint32_t> u = cmap_unicode(g); u && is_private_use(*u)) ++n;
    return n;
}

void add_variation_sequences(plist_value& lib, const std::vector<ufo_glyph>& glyphs) {
    const char* const key = "public.unicodeVariationSequences";
    for (const ufo_glyph& g : glyphs) {
        if (!g.selector || !g.unicode) continue;
        plist_value* all = lib.find(key);
        // A value that is no dictionary is replaced, and the entry is looked up again after set to
        // get the stored one. U+9089 with selector U+E0100 ends up under "E0100", then "9089".
        if (!all || all->type != plist_value::kind::dict) {
            lib.set(key, plist_value::dict_value());
            all = lib.find(key);
        }
        plist_value* of_selector = all->find(hex(g.selector));
        if (!of_selector || of_selector->type != plist_value::kind::dict) {
            all->set(hex(g.selector), plist_value::dict_value());
            of_selector = all->find(hex(g.selector));
        }
        of_selector->set(hex(*g.unicode), plist_value::string_value(g.name));
    }
}
