// A character made from the parts of a base font: each part of a
// description drawn from the font and put into the box the layout model
// measured for it, the whole one glyph on the 256 grid.
#pragma once

#include <string>

#include "compose/ids.h"
#include "compose/ids_table.h"
#include "compose/ink_grid.h"
#include "compose/layout.h"

struct compose_options {
    // Take a part as it is drawn in a character of the font that has it in
    // the same place (the one whose box is most typical), rather than
    // scaling the part's own glyph into the box.
    bool from_characters = true;
    // Scaled parts keep the weight of their strokes.
    bool keep_weight = true;
    // How many characters' drawings of a part are combined (the ink most
    // of them share once moved onto each other).
    int donors = 3;
    // A part taken from characters goes where the ink of that part centres
    // in the font's characters (fitted as the boxes are), not the middle of
    // its box.
    bool at_centre = false;
    // A character the layout must not learn from (to compare a composed
    // character with the font's own).
    char32_t leave_out = 0;
};

// The leaves of a description, in order.
void ids_leaves(const ids_node& node, std::vector<char32_t>& out);

// A part cut from a character of the font drawn into a box of a layout:
// moved there when its size is within a twentieth of the box's, else scaled
// into it (keeping its strokes' weight with keep_weight).
void place_part(const ink_grid& piece, const ink_box& box, bool keep_weight, ink_grid& into);

// Composes `ids` into out. False with one line when a leaf is not in the
// font.
bool compose_glyph(const ids_node& ids, const ids_table& table, const layout_model& layout,
                   const glyph_render& render, const compose_options& options, ink_grid& out,
                   std::string& error);

// The same with a layout measured for the description's own parts: what a
// command composing one character needs.
bool compose_from_font(const ids_node& ids, const glyph_render& render, ink_grid& out,
                       std::string& error);

// "X (U+XXXX)" for messages.
std::string describe_character(char32_t c);
