#include "compose/compose.h"

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "compose/align.h"
#include "compose/weight.h"

std::string describe_character(char32_t c) {
    std::string s;
    append_utf8(s, c);
    char code[16];
    std::snprintf(code, sizeof code, " (U+%04X)", unsigned(c));
    return s + code;
}

void ids_leaves(const ids_node& node, std::vector<char32_t>& out) {
    if (node.op == ids_op::leaf) {
        out.push_back(node.leaf);
        return;
    }
    for (const ids_node& p : node.parts) ids_leaves(p, out);
}

void place_part(const ink_grid& piece, const ink_box& box, bool keep_weight, ink_grid& into) {
    const ink_box source = piece.box();
    if (source.empty()) return;
    // Within a twentieth of the box's size the part keeps its size, its
    // middle moved to the box's: every stroke stays as the font drew it.
    // Beyond, the fitted box's size is the better guess (closer to the real
    // glyph than the donor's size), and the part is scaled into it.
    ink_box target = box;
    auto near = [](int a, int b) { return std::abs(a - b) * 20 <= b; };
    if (near(source.width(), target.width()) && near(source.height(), target.height())) {
        const int dx = (target.x0 + target.x1 - source.x0 - source.x1) / 2;
        const int dy = (target.y0 + target.y1 - source.y0 - source.y1) / 2;
        target = {source.x0 + dx, source.y0 + dy, source.x1 + dx, source.y1 + dy};
    }
    place_scaled(piece, source, target, measure_stroke_weights(piece, source), keep_weight, into);
}

namespace {

struct composer {
    const ids_table& table;
    const layout_model& layout;
    const glyph_render& render;
    const compose_options& options;

    // The character a part stands for: a leaf, or a sequence the table
    // names and the font has (never the character left out); 0 otherwise.
    char32_t character_of(const ids_node& node) const {
        if (node.op == ids_op::leaf) return node.leaf;
        const char32_t c = table.character_of(node);
        ink_grid probe;
        return c && c != options.leave_out && render(c, probe) ? c : 0;
    }

    // The part in slot `slot` as drawn in the measured characters whose
    // boxes lie nearest (with several, the ink most of them share), its
    // ink's middle at `centre` when given; false when none has it there.
    bool from_character(ids_op op, int slot, char32_t part, const std::vector<ink_box>& expected,
                        const ink_centre* centre, ink_grid& into) const {
        const std::vector<const measured_layout*> found = layout.donors(
            op, slot, part, options.leave_out, expected, size_t(std::max(1, options.donors)));
        std::vector<ink_grid> drawings;
        for (const measured_layout* d : found) {
            ink_grid glyph;
            std::vector<ink_grid> part_glyphs, pieces;
            if (!render(d->character, glyph)) continue;
            bool have_parts = true;
            for (char32_t p : d->parts) {
                part_glyphs.emplace_back();
                have_parts = have_parts && render(p, part_glyphs.back());
            }
            if (!have_parts || !cut_into_parts(glyph, op, part_glyphs, pieces)) continue;
            drawings.emplace_back();
            place_part(pieces[size_t(slot)], expected[size_t(slot)], options.keep_weight,
                       drawings.back());
        }
        if (drawings.empty()) return false;
        ink_grid shared = consensus(drawings, 12);
        if (centre) {
            const ink_centre now = centre_of(shared);
            shared = shifted(shared, int(std::lround(centre->x - now.x)),
                             int(std::lround(centre->y - now.y)));
        }
        for (size_t i = 0; i < shared.cells.size(); ++i) into.cells[i] |= shared.cells[i];
        return true;
    }

    void node(const ids_node& n, ink_grid& out) const {
        if (const char32_t c = character_of(n)) {
            render(c, out);
            return;
        }
        const int slots = int(n.parts.size());
        std::vector<char32_t> chars;
        for (const ids_node& p : n.parts) chars.push_back(character_of(p));
        // Each slot's box, then each part: as a character of the font draws
        // it there (the one whose parts' boxes are nearest these), or its own
        // glyph scaled into the box.
        const std::vector<ink_box> boxes = layout.boxes_for(n.op, chars, options.leave_out);
        std::vector<ink_centre> centres;
        if (options.at_centre) centres = layout.centres_for(n.op, chars, options.leave_out);
        for (int i = 0; i < slots; ++i) {
            if (options.from_characters && chars[size_t(i)] &&
                from_character(n.op, i, chars[size_t(i)], boxes,
                               centres.empty() ? nullptr : &centres[size_t(i)], out))
                continue;
            ink_grid piece;
            node(n.parts[size_t(i)], piece);
            const ink_box source = piece.box();
            if (source.empty()) continue;
            // A part drawn as one flat or one thin stroke (一, 丨) keeps its
            // thickness: only its length follows the box.
            ink_box target = boxes[size_t(i)];
            if (source.height() * 4 < source.width() && source.height() < target.height()) {
                const int middle = (target.y0 + target.y1) / 2;
                target.y0 = middle - source.height() / 2;
                target.y1 = target.y0 + source.height();
            }
            if (source.width() * 4 < source.height() && source.width() < target.width()) {
                const int middle = (target.x0 + target.x1) / 2;
                target.x0 = middle - source.width() / 2;
                target.x1 = target.x0 + source.width();
            }
            // The part's strokes at the weight the font gives them in that
            // slot.
            const stroke_weights own = measure_stroke_weights(piece, source);
            const stroke_weights ratio = layout.weight_ratio(n.op, i, options.leave_out);
            place_with_weights(piece, source, target, own,
                               options.keep_weight
                                   ? std::optional<stroke_weights>(
                                         {own.stem * ratio.stem, own.horizontal * ratio.horizontal})
                                   : std::nullopt,
                               out);
        }
    }
};

}  // namespace

bool compose_glyph(const ids_node& ids, const ids_table& table, const layout_model& layout,
                   const glyph_render& render, const compose_options& options, ink_grid& out,
                   std::string& error) {
    std::vector<char32_t> leaves;
    ids_leaves(ids, leaves);
    ink_grid probe;
    for (char32_t c : leaves)
        if (!render(c, probe)) {
            error = "the font has no " + describe_character(c);
            return false;
        }
    ink_grid result;
    composer{table, layout, render, options}.node(ids, result);
    out = std::move(result);
    return true;
}

bool compose_from_font(const ids_node& ids, const glyph_render& render, ink_grid& out,
                       std::string& error) {
    std::vector<char32_t> leaves;
    ids_leaves(ids, leaves);
    const std::set<char32_t> parts(leaves.begin(), leaves.end());
    layout_model layout;
    const ids_table& table = builtin_ids_table();
    layout.measure(table, render, &parts);
    return compose_glyph(ids, table, layout, render, compose_options{}, out, error);
}
