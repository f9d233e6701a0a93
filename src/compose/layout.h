// Where the parts of a character go, measured from the base font itself:
// the characters of the table that the font has are drawn, cut into their
// parts, and the box each part's ink takes is kept, so a part placed on the
// left takes the width that part takes on the left in that font.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "compose/align.h"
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
    // The mean position of each part's ink (the box's middle when not
    // measured).
    std::vector<ink_centre> centres;
    ink_centre centre(size_t slot) const;
};

// The ink of a character cut into the parts of its operator, in the order
// of the description: side by side and above-below parts at the widest gaps
// of ink between them (a connected stroke goes whole to the side holding
// most of it); a surrounded part is what lies away from the surrounding
// part's own glyph. False when the ink does not fall apart that way.
bool cut_into_parts(const ink_grid& glyph, ids_op op, const std::vector<ink_grid>& part_glyphs,
                    std::vector<ink_grid>& pieces);

// The strokes a line across a glyph's ink meets on average: rows across
// (along_x: vertical strokes) or columns down (horizontal strokes).
double stroke_crossings(const ink_grid& g, bool along_x);

struct part_strokes {
    double across_rows = 0;     // vertical strokes a row meets
    double across_columns = 0;  // horizontal strokes a column meets
};

struct layout_model {
    std::vector<measured_layout> measured;
    // The parts' own glyphs' strokes, for each part of a measured character.
    std::unordered_map<char32_t, part_strokes> strokes;
    // And their looks: the ink of each shrunk onto a small square.
    std::unordered_map<char32_t, std::vector<float>> shapes;

    // For each slot's part seen in few of `rows` in that slot, the parts
    // seen often there that look most like it (by `shapes`).
    std::vector<std::vector<char32_t>> alike_parts(const std::vector<const measured_layout*>& rows,
                                                   const std::vector<char32_t>& parts) const;

    // The first part's share of the strokes met across the operator's
    // direction (side by side: vertical strokes; stacked: horizontal ones),
    // of its own glyph; 0.5 when unknown or for three parts.
    double stroke_share(ids_op op, const std::vector<char32_t>& parts) const;

    // Measures the table's characters of one level (every part a
    // character) that the font has, with their parts. With `parts`, only
    // those having one of these characters as a part.
    void measure(const ids_table& table, const glyph_render& render,
                 const std::set<char32_t>* parts = nullptr);

    // The box of each slot of operator op holding `parts` (0 for a part
    // that is no character): every coordinate of every slot's box is a
    // line over the first part's share of the strokes (stroke_share) plus
    // an effect of each part in its slot, fitted to the measured characters
    // of the operator (a part's effect shrinks the fewer characters show
    // it). So a part's box follows the part beside it as the font does,
    // and a rarely seen pair takes the split its strokes ask for.
    // `leave_out` is not counted; without measured characters the frame is
    // shared evenly.
    std::vector<ink_box> boxes_for(ids_op op, const std::vector<char32_t>& parts,
                                   char32_t leave_out) const;

    // Where the ink of each slot's part centres, fitted as the boxes are.
    std::vector<ink_centre> centres_for(ids_op op, const std::vector<char32_t>& parts,
                                        char32_t leave_out) const;

    // How the font draws the strokes of a part in that slot: the median
    // over the measured characters of the part's weights there over those
    // of its own glyph (1 where nothing is measured).
    stroke_weights weight_ratio(ids_op op, int slot, char32_t leave_out) const;

    // The measured character holding `part` in that slot whose boxes lie
    // nearest `expected` (a box for every slot), or nullptr.
    const measured_layout* donor(ids_op op, int slot, char32_t part, char32_t leave_out,
                                 const std::vector<ink_box>& expected) const;
    // Up to `count` of them, nearest first.
    std::vector<const measured_layout*> donors(ids_op op, int slot, char32_t part,
                                               char32_t leave_out,
                                               const std::vector<ink_box>& expected,
                                               size_t count) const;
};

// The number of parts of an operator (2 or 3).
int ids_parts(ids_op op);
