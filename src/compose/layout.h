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

    // The box of slot `slot` of operator op when it holds `part`: the
    // median of its measured boxes; failing that the median box of that
    // slot beside `neighbour` in the slot next to it, then of the slot in
    // every character of the operator; then a fixed share of the frame.
    // `leave_out` is not counted. `from` says which: 2 the part's own, 1 the
    // neighbour's, 0 the operator's, -1 the fixed share.
    ink_box box_of(ids_op op, int slot, char32_t part, int neighbour_slot, char32_t neighbour,
                   char32_t leave_out, int* from = nullptr) const;

    // The measured character holding `part` in that slot whose box lies
    // nearest the median box, or nullptr.
    const measured_layout* donor(ids_op op, int slot, char32_t part, char32_t leave_out) const;
};

// The number of parts of an operator (2 or 3).
int ids_parts(ids_op op);
