#include "compose/layout.h"

#include <algorithm>
#include <array>
#include <cstdlib>

int ids_parts(ids_op op) { return ids_arity(char32_t(op)); }

namespace {

bool side_by_side(ids_op op) {
    return op == ids_op::left_right || op == ids_op::left_middle_right;
}
bool stacked(ids_op op) { return op == ids_op::above_below || op == ids_op::above_middle_below; }

// Connected ink (8 neighbours), as a label per cell (0: no ink).
int label_components(const ink_grid& g, std::vector<int>& label) {
    label.assign(g.cells.size(), 0);
    int count = 0;
    std::vector<int> stack;
    for (int start = 0; start < int(g.cells.size()); ++start) {
        if (!g.cells[size_t(start)] || label[size_t(start)]) continue;
        label[size_t(start)] = ++count;
        stack.push_back(start);
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            const int x = c / INK_GRID_SIZE, y = c % INK_GRID_SIZE;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int nx = x + dx, ny = y + dy;
                    if (!g.inside(nx, ny)) continue;
                    const int n = nx * INK_GRID_SIZE + ny;
                    if (g.cells[size_t(n)] && !label[size_t(n)]) {
                        label[size_t(n)] = count;
                        stack.push_back(n);
                    }
                }
        }
    }
    return count;
}

// The cut positions between `slots` parts along one axis: the middles of
// the longest runs of empty lines inside the ink (the lightest line where
// there is no empty one), each cut keeping a tenth of the extent on both
// sides.
bool find_cuts(const ink_grid& g, bool along_x, int slots, std::vector<int>& cuts) {
    const ink_box b = g.box();
    if (b.empty()) return false;
    const int lo = along_x ? b.x0 : b.y0, hi = along_x ? b.x1 : b.y1;
    const int extent = hi - lo;
    if (extent < 8) return false;
    std::vector<int> profile(size_t(INK_GRID_SIZE), 0);
    for (int x = b.x0; x < b.x1; ++x)
        for (int y = b.y0; y < b.y1; ++y)
            if (g.at(x, y)) ++profile[size_t(along_x ? x : y)];
    const int from = lo + extent / 10, to = hi - extent / 10;
    struct gap {
        int length, middle;
    };
    std::vector<gap> gaps;
    for (int p = from; p < to;) {
        if (profile[size_t(p)] != 0) {
            ++p;
            continue;
        }
        int q = p;
        while (q < to && profile[size_t(q)] == 0) ++q;
        gaps.push_back({q - p, (p + q) / 2});
        p = q;
    }
    std::stable_sort(gaps.begin(), gaps.end(),
                     [](const gap& a, const gap& c) { return a.length > c.length; });
    cuts.clear();
    for (size_t i = 0; i < gaps.size() && int(cuts.size()) < slots - 1; ++i)
        cuts.push_back(gaps[i].middle);
    if (slots == 2 && cuts.empty()) {
        // No empty line: the lightest, nearest the middle on a tie.
        int best = -1;
        for (int p = from; p < to; ++p)
            if (best < 0 || profile[size_t(p)] < profile[size_t(best)] ||
                (profile[size_t(p)] == profile[size_t(best)] &&
                 std::abs(p - (lo + hi) / 2) < std::abs(best - (lo + hi) / 2)))
                best = p;
        if (best >= 0) cuts.push_back(best);
    }
    if (int(cuts.size()) != slots - 1) return false;
    std::sort(cuts.begin(), cuts.end());
    return true;
}

bool cut_in_line(const ink_grid& glyph, bool along_x, int slots, std::vector<ink_grid>& pieces) {
    std::vector<int> cuts;
    if (!find_cuts(glyph, along_x, slots, cuts)) return false;
    auto slot_of = [&](int p) {
        int s = 0;
        while (s < int(cuts.size()) && p >= cuts[size_t(s)]) ++s;
        return s;
    };
    std::vector<int> label;
    const int count = label_components(glyph, label);
    // How much of each component falls on each side.
    std::vector<std::array<int, 3>> share(size_t(count + 1), {0, 0, 0});
    for (int x = 0; x < INK_GRID_SIZE; ++x)
        for (int y = 0; y < INK_GRID_SIZE; ++y)
            if (const int l = label[size_t(x * INK_GRID_SIZE + y)])
                ++share[size_t(l)][size_t(slot_of(along_x ? x : y))];
    pieces.assign(size_t(slots), ink_grid());
    for (int x = 0; x < INK_GRID_SIZE; ++x)
        for (int y = 0; y < INK_GRID_SIZE; ++y) {
            const int l = label[size_t(x * INK_GRID_SIZE + y)];
            if (!l) continue;
            const auto& s = share[size_t(l)];
            const int total = s[0] + s[1] + s[2];
            int slot = slot_of(along_x ? x : y);
            for (int k = 0; k < slots; ++k)
                if (s[size_t(k)] * 10 >= total * 9) slot = k;
            pieces[size_t(slot)].set(x, y);
        }
    for (const ink_grid& p : pieces)
        if (p.box().empty()) return false;
    return true;
}

ink_box median_box(std::vector<ink_box> boxes) {
    auto median = [&](auto field) {
        std::vector<int> v;
        for (const ink_box& b : boxes) v.push_back(b.*field);
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(&ink_box::x0), median(&ink_box::y0), median(&ink_box::x1),
            median(&ink_box::y1)};
}

int box_distance(const ink_box& a, const ink_box& b) {
    return std::abs(a.x0 - b.x0) + std::abs(a.y0 - b.y0) + std::abs(a.x1 - b.x1) +
           std::abs(a.y1 - b.y1);
}

}  // namespace

bool cut_into_parts(const ink_grid& glyph, ids_op op, const std::vector<ink_grid>& part_glyphs,
                    std::vector<ink_grid>& pieces) {
    const int slots = ids_parts(op);
    if (side_by_side(op)) return cut_in_line(glyph, true, slots, pieces);
    if (stacked(op)) return cut_in_line(glyph, false, slots, pieces);
    if (op == ids_op::overlaid || part_glyphs.size() != 2) return false;
    // The surrounding part keeps the ink near its own glyph's ink (within a
    // few cells, as the font may draw it a little narrower around a part);
    // the rest is the surrounded part.
    const ink_grid& outer = part_glyphs[0];
    constexpr int near = 4;
    pieces.assign(2, ink_grid());
    for (int x = 0; x < INK_GRID_SIZE; ++x)
        for (int y = 0; y < INK_GRID_SIZE; ++y) {
            if (!glyph.at(x, y)) continue;
            bool close = false;
            for (int dx = -near; dx <= near && !close; ++dx)
                for (int dy = -near; dy <= near && !close; ++dy)
                    close = outer.inside(x + dx, y + dy) && outer.at(x + dx, y + dy);
            pieces[close ? 0 : 1].set(x, y);
        }
    return !pieces[0].box().empty() && !pieces[1].box().empty();
}

void layout_model::measure(const ids_table& table, const glyph_render& render,
                           const std::set<char32_t>* parts) {
    ink_grid glyph;
    std::vector<ink_grid> part_glyphs, pieces;
    for (const ids_entry& e : table.entries) {
        if (e.ids.op == ids_op::leaf || e.ids.op == ids_op::overlaid) continue;
        measured_layout m;
        m.character = e.character;
        m.op = e.ids.op;
        bool flat = true, wanted = parts == nullptr;
        for (const ids_node& p : e.ids.parts) {
            flat = flat && p.op == ids_op::leaf;
            m.parts.push_back(p.leaf);
            wanted = wanted || parts->count(p.leaf);
        }
        if (!flat || !wanted) continue;
        glyph = ink_grid();
        if (!render(e.character, glyph)) continue;
        part_glyphs.clear();
        bool have_parts = true;
        for (char32_t p : m.parts) {
            part_glyphs.emplace_back();
            have_parts = have_parts && render(p, part_glyphs.back());
        }
        if (!have_parts || !cut_into_parts(glyph, m.op, part_glyphs, pieces)) continue;
        for (const ink_grid& piece : pieces) m.boxes.push_back(piece.box());
        measured.push_back(std::move(m));
    }
}

ink_box layout_model::box_of(ids_op op, int slot, char32_t part, int neighbour_slot,
                             char32_t neighbour, char32_t leave_out, int* from) const {
    std::vector<ink_box> own, beside, any;
    for (const measured_layout& m : measured) {
        if (m.op != op || m.character == leave_out) continue;
        any.push_back(m.boxes[size_t(slot)]);
        if (part && m.parts[size_t(slot)] == part) own.push_back(m.boxes[size_t(slot)]);
        if (neighbour && neighbour_slot >= 0 && m.parts[size_t(neighbour_slot)] == neighbour)
            beside.push_back(m.boxes[size_t(slot)]);
    }
    int level = -1;
    ink_box b;
    if (!own.empty()) {
        level = 2, b = median_box(own);
    } else if (!beside.empty()) {
        level = 1, b = median_box(beside);
    } else if (!any.empty()) {
        level = 0, b = median_box(any);
    } else {
        // A frame of 16 cells' margin, cut evenly.
        const int n = ids_parts(op), lo = 16, hi = INK_GRID_SIZE - 16;
        const int a = lo + (hi - lo) * slot / n, c = lo + (hi - lo) * (slot + 1) / n;
        if (side_by_side(op)) {
            b = {a, lo, c, hi};
        } else if (stacked(op)) {
            b = {lo, a, hi, c};
        } else {
            b = slot == 0 ? ink_box{lo, lo, hi, hi} : ink_box{lo + 48, lo + 48, hi - 48, hi - 48};
        }
    }
    if (from) *from = level;
    return b;
}

const measured_layout* layout_model::donor(ids_op op, int slot, char32_t part,
                                           char32_t leave_out) const {
    std::vector<const measured_layout*> own;
    std::vector<ink_box> boxes;
    for (const measured_layout& m : measured)
        if (m.op == op && m.character != leave_out && m.parts[size_t(slot)] == part) {
            own.push_back(&m);
            boxes.push_back(m.boxes[size_t(slot)]);
        }
    if (own.empty()) return nullptr;
    const ink_box middle = median_box(boxes);
    const measured_layout* best = own[0];
    for (const measured_layout* m : own)
        if (box_distance(m->boxes[size_t(slot)], middle) <
            box_distance(best->boxes[size_t(slot)], middle))
            best = m;
    return best;
}
