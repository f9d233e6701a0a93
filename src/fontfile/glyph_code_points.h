// What a glyph's code point and variation selector mean for the font: its
// cmap entry, its conventional name, the variation sequences of the UFO's
// lib, and the glyphs left on private-use code points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/code_map.h"
#include "fontfile/plist.h"
#include "fontfile/ufo_glyph.h"

// The code point the glyph's cmap entry (and its .glif) carries: none for
// a variant, which is reached through its sequence only.
inline std::optional<uint32_t> cmap_unicode(const ufo_glyph& g) {
    return g.selector ? std::nullopt : g.unicode;
}

// Takes the map line's selector and glyph name when there is a line; the
// name defaults to the code point's conventional one, with ".vsN" for the
// variant of selector VSN (uni9089.vs17).
void assign_mapped_name(ufo_glyph& g, const code_map_entry* m);

// "U+9089" or, for a variant, "U+9089 U+E0100".
std::string sequence_text(const ufo_glyph& g);

// " (MAP:LINE, ...)": the map lines that give the glyph's code point and
// selector, for messages; empty when none does.
std::string map_lines_of(const code_map* map, const ufo_glyph& g);

// The glyphs whose cmap code point is a private-use one.
size_t private_use_count(const std::vector<ufo_glyph>& glyphs);

// Adds the variants among glyphs to public.unicodeVariationSequences of a
// UFO's lib (selector hex -> base hex -> glyph name), keeping the other
// sequences it holds.
void add_variation_sequences(plist_value& lib, const std::vector<ufo_glyph>& glyphs);
