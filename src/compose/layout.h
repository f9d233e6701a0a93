// Where the parts of a character go, measured from the base font itself:
// the characters of the table that the font has are drawn, cut into their
// parts, and the box each part's ink takes is kept, so a part placed on the
// left takes the width that part takes on the left in that font.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "compose/ids_table.h"
#include "compose/ink_grid.h"
#include "compose/weight.h"

// Draws a character of the base font onto the grid; false when the font
// does not have it.
using glyph_render = std::function<bool(char32_t, ink_grid&)>;

// One measured character: its operator, its parts (characters) and the box
// each part's ink takes.
struct measured_layout {
    char32_t character = 0;
    ids_op op = ids_op::leaf;
    std::vector<char32_t> parts;
    std::vector<ink_box> boxes;
    // Each part's stroke weights there over those of its own glyph.
    std::vector<stroke_weights> weight_ratios;
};

// The ink of a character cut into the parts of its operator, in the order
// of the description: side by side and above-below parts at the widest gaps
// of ink between them (a connected stroke goes whole to the side holding
// most of it); a surrounded part is what lies away from the surrounding
// part's own glyph. False when the ink does not fall apart that way.
bool cut_into_parts(const ink_grid& glyph, ids_op op, const std::vector<ink_grid>& part_glyphs,
                    std::vector<ink_grid>& pieces);

struct layout_model {
    std::vector<measured_layout> measured;

    // Measures the table's characters of one level (every part a
    // character) that the font has, with their parts. With `parts`, only
    // those having one of these characters as a part.
    void measure(const ids_table& table, const glyph_render& render,
                 const std::set<char32_t>* parts = nullptr);

    // The box of each slot of operator op holding `parts` (0 for a part
    // that is no character): every coordinate of every slot's box is the
    // mean over the measured characters of the operator plus an effect of
    // each part in its slot, fitted to them all (a part's effect shrinks
    // towards none the fewer characters show it). So a part's box follows
    // the part beside it as the font does. `leave_out` is not counted;
    // without measured characters the frame is shared evenly.
    std::vector<ink_box> boxes_for(ids_op op, const std::vector<char32_t>& parts,
                                   char32_t leave_out) const;

    // How the font draws the strokes of a part in that slot: the median
    // over the measured characters of the part's weights there over those
    // of its own glyph (1 where nothing is measured).
    stroke_weights weight_ratio(ids_op op, int slot, char32_t leave_out) const;

    // The measured character holding `part` in that slot whose boxes lie
    // nearest `expected` (a box for every slot), or nullptr.
    const measured_layout* donor(ids_op op, int slot, char32_t part, char32_t leave_out,
                                 const std::vector<ink_box>& expected) const;
};

// The number of parts of an operator (2 or 3).
int ids_parts(ids_op op);
