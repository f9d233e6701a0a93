/*
 * Learns how a font lays out the parts of its characters and predicts boxes, ink centres and
 * stroke weights for new combinations. measure draws the one-level characters of a table with
 * their parts, cuts each drawing into one piece per part, and stores the pieces' boxes and ratios
 * along with each part's stroke density and shape. The queries then filter those rows by operator,
 * leaving out one character if asked, and fit or pick from them. measure therefore has to run
 * first; with no rows the queries fall back to fixed frames, a weight ratio of 1 and no donors.
 */
#include "compose/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

int ids_parts(ids_op op) { return ids_arity(char32_t(op)); }

namespace {

bool side_by_side(ids_op op) { return op == ids_op::left_right || op == ids_op::left_middle_right; }
bool stacked(ids_op op) { return op == ids_op::above_below || op == ids_op::above_middle_below; }

// Connected ink (8 neighbours), as a label per cell (0: no ink).
int label_components(const ink_grid& g, std::vector<int>& label) {
    label.assign(g.cells.size(), 0);
    int count = 0;
    std::vector<int> stack;
    for (int start = 0; start < int(g.cells.size()); ++start) {
        if (!g.cells[size_t(start)] || label[size_t(start)]) continue;
        // Cells are labelled when pushed, not when popped, so none enters the stack twice; the
        // explicit stack also keeps a large blot from recursing deeply.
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

// The ink of a box shrunk onto a small square, as shares of ink: what a
// part looks like whatever its size.
constexpr int SHAPE = 24;
std::vector<float> shape_of(const ink_grid& g, const ink_box& b) {
    std::vector<float> s(SHAPE * SHAPE, 0);
    if (b.empty()) return s;
    std::vector<int> count(SHAPE * SHAPE, 0);
    for (int x = b.x0; x < b.x1; ++x)
        for (int y = b.y0; y < b.y1; ++y) {
            // Maps a cell to one of 24 by 24 bins: in a box 48 wide, offset 47 falls in bin 47 *
            // 24 / 48 = 23.
            const size_t k = size_t((x - b.x0) * SHAPE / b.width()) * SHAPE +
                             size_t((y - b.y0) * SHAPE / b.height());
            ++count[k];
            if (g.at(x, y)) s[k] += 1;
        }
    // A box under 24 cells wide or high leaves some bins with no cells; those stay 0 instead of
    // being divided by 0.
    for (size_t k = 0; k < s.size(); ++k)
        if (count[k]) s[k] /= float(count[k]);
    return s;
}

float shape_distance(const std::vector<float>& a, const std::vector<float>& b) {
    // Both hold SHAPE * SHAPE shares from 0 to 1, so the sum runs from 0 for the same look to 576.
    float d = 0;
    for (size_t k = 0; k < a.size(); ++k) d += std::fabs(a[k] - b[k]);
    return d;
}

// Where a glyph may be cut between two parts along one axis: the middles of
// the runs of empty lines and the lightest lines between them, keeping a
// tenth of the extent on both sides.
std::vector<int> cut_candidates(const ink_grid& g, bool along_x) {
    std::vector<int> out;
    const ink_box b = g.box();
    if (b.empty()) return out;
    const int lo = along_x ? b.x0 : b.y0, hi = along_x ? b.x1 : b.y1;
    const int extent = hi - lo;
    if (extent < 8) return out;
    std::vector<int> profile(size_t(INK_GRID_SIZE), 0);
    for (int x = b.x0; x < b.x1; ++x)
        for (int y = b.y0; y < b.y1; ++y)
            if (g.at(x, y)) ++profile[size_t(along_x ? x : y)];
    // Ink from 50 to 150 allows cuts from 60 up to, but not including, 140.
    const int from = lo + extent / 10, to = hi - extent / 10;
    for (int p = from; p < to;) {
        if (profile[size_t(p)] != 0) {
            // A line lighter than every line within 4 of it.
            bool lightest = true;
            // Among equal lines the first wins: an equal line before p rules p out, one after it
            // does not. An empty line within reach also rules p out, so the edge of a gap is left
            // to the gap's own middle.
            for (int q = std::max(from, p - 4); q <= std::min(to - 1, p + 4) && lightest; ++q)
                lightest = profile[size_t(q)] > profile[size_t(p)] ||
                           (profile[size_t(q)] == profile[size_t(p)] && q >= p);
            if (lightest) out.push_back(p);
            ++p;
            continue;
        }
        int q = p;
        while (q < to && profile[size_t(q)] == 0) ++q;
        out.push_back((p + q) / 2);
        p = q;
    }
    return out;
}

// Cuts side by side (along_x) or stacked parts where the pieces look most
// like the parts' own glyphs.
bool cut_in_line(const ink_grid& glyph, bool along_x, const std::vector<ink_grid>& part_glyphs,
                 std::vector<ink_grid>& pieces) {
    const int slots = int(part_glyphs.size());
    const std::vector<int> candidates = cut_candidates(glyph, along_x);
    if (int(candidates.size()) < slots - 1) return false;
    std::vector<std::vector<float>> shapes;
    for (const ink_grid& p : part_glyphs) shapes.push_back(shape_of(p, p.box()));
    std::vector<int> label;
    // Strokes are labelled on the whole glyph, before any cut, so a trial can tell when a cut only
    // nicks one.
    const int count = label_components(glyph, label);
    const ink_box whole = glyph.box();
    struct cell {
        int x, y, label;
    };
    std::vector<cell> ink;
    for (int x = whole.x0; x < whole.x1; ++x)
        for (int y = whole.y0; y < whole.y1; ++y)
            if (glyph.at(x, y)) ink.push_back({x, y, label[size_t(x * INK_GRID_SIZE + y)]});
    // Each trial works on the list of ink cells: a slot for each, the
    // pieces' boxes, then their shapes; only the best trial is drawn.
    std::vector<int> slot(ink.size());
    // Fills slot and boxes for one set of cuts, which must be ascending. First the cells of each
    // connected stroke are counted by slot, then each cell is placed.
    auto assign = [&](const std::vector<int>& cuts, std::vector<ink_box>& boxes) {
        auto slot_of = [&](int p) {
            int s = 0;
            while (s < int(cuts.size()) && p >= cuts[size_t(s)]) ++s;
            return s;
        };
        std::vector<std::array<int, 3>> share(size_t(count + 1), {0, 0, 0});
        for (const cell& c : ink) ++share[size_t(c.label)][size_t(slot_of(along_x ? c.x : c.y))];
        boxes.assign(size_t(slots), ink_box{INK_GRID_SIZE, INK_GRID_SIZE, 0, 0});
        for (size_t i = 0; i < ink.size(); ++i) {
            const cell& c = ink[i];
            const auto& sh = share[size_t(c.label)];
            const int total = sh[0] + sh[1] + sh[2];
            int k = slot_of(along_x ? c.x : c.y);
            // A stroke with nine tenths of its cells in one slot goes there whole: of 200 cells,
            // 185 in slot 0 pull over the other 15, while 170 leave the stroke split at the cut.
            for (int j = 0; j < slots; ++j)
                if (sh[size_t(j)] * 10 >= total * 9) k = j;
            slot[i] = k;
            ink_box& pb = boxes[size_t(k)];
            pb.x0 = std::min(pb.x0, c.x), pb.y0 = std::min(pb.y0, c.y);
            pb.x1 = std::max(pb.x1, c.x + 1), pb.y1 = std::max(pb.y1, c.y + 1);
        }
    };
    float best = -1;
    std::vector<int> best_cuts;
    std::vector<ink_box> boxes;
    std::vector<float> shape(size_t(SHAPE * SHAPE));
    auto consider = [&](const std::vector<int>& cuts) {
        assign(cuts, boxes);
        float d = 0;
        for (int k = 0; k < slots; ++k) {
            const ink_box& b = boxes[size_t(k)];
            // A trial that leaves a part without ink is dropped; if this happens to all of them,
            // best stays negative and the cut fails.
            if (b.empty()) return;
            std::fill(shape.begin(), shape.end(), 0.0f);
            for (size_t i = 0; i < ink.size(); ++i)
                if (slot[i] == k)
                    shape[size_t((ink[i].x - b.x0) * SHAPE / b.width()) * SHAPE +
                          size_t((ink[i].y - b.y0) * SHAPE / b.height())] += 1;
            // As shares of each bin's cells.
            for (int bx = 0; bx < SHAPE; ++bx) {
                // The number of box columns that fall in bin bx, following the rounding used
                // above: at width 30 bin 0 has 2 columns and bin 1 has 1. This yields shape_of's
                // shares without walking the box's empty cells for each trial.
                const int cw = (b.width() * (bx + 1) + SHAPE - 1) / SHAPE -
                               (b.width() * bx + SHAPE - 1) / SHAPE;
                for (int by = 0; by < SHAPE; ++by) {
                    const int ch = (b.height() * (by + 1) + SHAPE - 1) / SHAPE -
                                   (b.height() * by + SHAPE - 1) / SHAPE;
                    float& v = shape[size_t(bx * SHAPE + by)];
                    v = cw * ch > 0 ? v / float(cw * ch) : 0;
                }
            }
            d += shape_distance(shape, shapes[size_t(k)]);
        }
        if (best < 0 || d < best) best = d, best_cuts = cuts;
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (slots == 2) {
            consider({candidates[i]});
            continue;
        }
        // The candidates ascend, so taking j after i keeps the pair in the order slot_of relies
        // on.
        for (size_t j = i + 1; j < candidates.size(); ++j) consider({candidates[i], candidates[j]});
    }
    if (best < 0) return false;
    // slot still holds the last trial, so the best cuts are assigned again before drawing.
    assign(best_cuts, boxes);
    pieces.assign(size_t(slots), ink_grid());
    for (size_t i = 0; i < ink.size(); ++i) pieces[size_t(slot[i])].set(ink[i].x, ink[i].y);
    return true;
}

// A value of the measured characters of one operator (a coordinate of a
// part's box or ink) as a line over a feature of the character (the share
// of the strokes its first part has) plus an effect of each part in its
// slot, fitted by turns (each slot's effects the mean residual of its
// parts with three tenths of a character more counted, so a part seen once
// moves the value by three quarters of what it showed), and its value for
// `parts` (0: no effect) of feature `feature`.
template <typename Value>
double fitted(const std::vector<const measured_layout*>& rows, const std::vector<double>& features,
              const std::vector<char32_t>& parts, double feature,
              const std::vector<std::vector<char32_t>>& alike, const Value& value) {
    constexpr int ROUNDS = 8;
    constexpr double SHRINK = 0.3;
    if (rows.empty()) return 0;
    const int slots = int(rows[0]->parts.size());
    double mean = 0, mean_feature = 0;
    for (size_t i = 0; i < rows.size(); ++i) mean += value(*rows[i]), mean_feature += features[i];
    mean /= double(rows.size());
    mean_feature /= double(rows.size());
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        covariance += (features[i] - mean_feature) * (value(*rows[i]) - mean);
        variance += (features[i] - mean_feature) * (features[i] - mean_feature);
    }
    // Without spread in the feature, as for three-part operators whose share is 0.5 throughout,
    // the line is flat at the mean.
    const double slope = variance > 1e-9 ? covariance / variance : 0;
    std::vector<double> base(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) base[i] = mean + slope * (features[i] - mean_feature);
    std::vector<std::unordered_map<char32_t, double>> effect(static_cast<size_t>(slots));
    std::vector<std::unordered_map<char32_t, int>> seen(static_cast<size_t>(slots));
    // The slots' effects explain the same residuals, so each is refitted in turn against what the
    // others currently account for; in the first round the later slots have none yet.
    for (int round = 0; round < ROUNDS; ++round)
        for (int s = 0; s < slots; ++s) {
            std::unordered_map<char32_t, std::vector<double>> sums;
            for (size_t i = 0; i < rows.size(); ++i) {
                const measured_layout* m = rows[i];
                double r = value(*m) - base[i];
                for (int t = 0; t < slots; ++t)
                    if (t != s) {
                        auto it = effect[size_t(t)].find(m->parts[size_t(t)]);
                        if (it != effect[size_t(t)].end()) r -= it->second;
                    }
                sums[m->parts[size_t(s)]].push_back(r);
            }
            effect[size_t(s)].clear();
            for (auto& [part, rs] : sums) {
                std::sort(rs.begin(), rs.end());
                const size_t n = rs.size();
                // The middle residual is used, so one odd character sways a part little: residuals
                // 2, 3 and 10 give 3, shrunk to 3 * 3 / 3.3, about 2.73.
                const double middle = n % 2 ? rs[n / 2] : (rs[n / 2 - 1] + rs[n / 2]) / 2;
                effect[size_t(s)][part] = middle * double(n) / (double(n) + SHRINK);
                seen[size_t(s)][part] = int(n);
            }
        }
    double v = mean + slope * (feature - mean_feature);
    for (int s = 0; s < slots && s < int(parts.size()); ++s) {
        if (!parts[size_t(s)]) continue;
        auto it = effect[size_t(s)].find(parts[size_t(s)]);
        const double own = it != effect[size_t(s)].end() ? it->second : 0;
        // A part seen in few characters leans on the effects of the parts
        // it looks like.
        double others = 0;
        int count = 0;
        if (size_t(s) < alike.size())
            for (char32_t a : alike[size_t(s)]) {
                auto e = effect[size_t(s)].find(a);
                if (e != effect[size_t(s)].end()) others += e->second, ++count;
            }
        // Without neighbours the part's own effect is used as it is, which is 0 for a part not
        // seen in this slot.
        if (!count) {
            v += own;
            continue;
        }
        // With n sightings the part's own effect weighs n / (n + 1). Seen once with effect 6,
        // beside neighbours averaging 2, it adds 0.5 * 6 + 0.5 * 2 = 4; unseen, it takes the
        // neighbours' 2.
        const int n = it != effect[size_t(s)].end() ? seen[size_t(s)][parts[size_t(s)]] : 0;
        const double w = double(n) / (n + 1.0);
        v += w * own + (1 - w) * others / count;
    }
    return v;
}

int box_distance(const ink_box& a, const ink_box& b) {
    return std::abs(a.x0 - b.x0) + std::abs(a.y0 - b.y0) + std::abs(a.x1 - b.x1) +
           std::abs(a.y1 - b.y1);
}

}  // namespace

// Fills pieces in the order of the parts, in the glyph's own coordinates, and returns false when
// the glyph cannot be cut. Pieces may already be overwritten by then, so they count only on true.
bool cut_into_parts(const ink_grid& glyph, ids_op op, const std::vector<ink_grid>& part_glyphs,
                    std::vector<ink_grid>& pieces) {
    const int slots = ids_parts(op);
    if (int(part_glyphs.size()) != slots) return false;
    if (side_by_side(op)) return cut_in_line(glyph, true, part_glyphs, pieces);
    if (stacked(op)) return cut_in_line(glyph, false, part_glyphs, pieces);
    if (op == ids_op::overlaid || part_glyphs.size() != 2) return false;
    // The surrounding part keeps the connected strokes lying mostly near
    // its own glyph's ink (within a few cells, as the font may draw it a
    // little narrower around a part); the rest is the surrounded part.
    const ink_grid& outer = part_glyphs[0];
    constexpr int near = 6;
    std::vector<int> label;
    const int count = label_components(glyph, label);
    std::vector<std::array<int, 2>> share(size_t(count + 1), {0, 0});
    for (int x = 0; x < INK_GRID_SIZE; ++x)
        for (int y = 0; y < INK_GRID_SIZE; ++y) {
            const int l = label[size_t(x * INK_GRID_SIZE + y)];
            if (!l) continue;
            bool close = false;
            // Looks in a 13 by 13 square around the cell, stopping at the first ink of the outer
            // glyph; the inside test keeps the search on the grid.
            for (int dx = -near; dx <= near && !close; ++dx)
                for (int dy = -near; dy <= near && !close; ++dy)
                    close = outer.inside(x + dx, y + dy) && outer.at(x + dx, y + dy);
            ++share[size_t(l)][close ? 0 : 1];
        }
    pieces.assign(2, ink_grid());
    // Whole strokes move, not single cells: one with 60 cells near the outer glyph and 40 away
    // goes to piece 0, as does an even split.
    for (int x = 0; x < INK_GRID_SIZE; ++x)
        for (int y = 0; y < INK_GRID_SIZE; ++y)
            if (const int l = label[size_t(x * INK_GRID_SIZE + y)])
                pieces[share[size_t(l)][0] >= share[size_t(l)][1] ? 0 : 1].set(x, y);
    return !pieces[0].box().empty() && !pieces[1].box().empty();
}

// Each usable character becomes one row whose parts, boxes, centres and weight ratios line up by
// slot. Rows are added to those already there, so measuring one table twice would count its
// characters twice.
void layout_model::measure(const ids_table& table, const glyph_render& render,
                           const std::set<char32_t>* parts) {
    ink_grid glyph;
    std::vector<ink_grid> part_glyphs, pieces;
    for (const ids_entry& e : table.entries) {
        if (e.ids.op == ids_op::leaf || e.ids.op == ids_op::overlaid) continue;
        measured_layout m;
        m.character = e.character;
        m.op = e.ids.op;
        // With no set of parts every character is wanted, and since wanted then starts true, the
        // null pointer is not followed below. With a set, one part in it is enough.
        bool flat = true, wanted = parts == nullptr;
        for (const ids_node& p : e.ids.parts) {
            flat = flat && p.op == ids_op::leaf;
            m.parts.push_back(p.leaf);
            wanted = wanted || parts->count(p.leaf);
        }
        if (!flat || !wanted) continue;
        // A fresh grid, so ink from the previous character cannot remain under this one.
        glyph = ink_grid();
        if (!render(e.character, glyph)) continue;
        part_glyphs.clear();
        bool have_parts = true;
        for (char32_t p : m.parts) {
            part_glyphs.emplace_back();
            have_parts = have_parts && render(p, part_glyphs.back());
        }
        if (!have_parts || !cut_into_parts(glyph, m.op, part_glyphs, pieces)) continue;
        for (size_t k = 0; k < pieces.size(); ++k) {
            // Keyed by part rather than by character: stroke_share and alike_parts look parts up
            // here whatever character they were met in.
            strokes[m.parts[k]] = {stroke_crossings(part_glyphs[k], true),
                                   stroke_crossings(part_glyphs[k], false)};
            if (!shapes.count(m.parts[k]))
                shapes[m.parts[k]] = shape_of(part_glyphs[k], part_glyphs[k].box());
            m.boxes.push_back(pieces[k].box());
            m.centres.push_back(centre_of(pieces[k]));
            const stroke_weights there = measure_stroke_weights(pieces[k], m.boxes.back());
            const stroke_weights own = measure_stroke_weights(part_glyphs[k], part_glyphs[k].box());
            // Weight in the character over weight in the part's own glyph, 0 when either could not
            // be measured; weight_ratio passes over the zeros.
            m.weight_ratios.push_back({own.stem > 0 && there.stem > 0 ? there.stem / own.stem : 0,
                                       own.horizontal > 0 && there.horizontal > 0
                                           ? there.horizontal / own.horizontal
                                           : 0});
        }
        measured.push_back(std::move(m));
    }
}

std::vector<ink_box> layout_model::boxes_for(ids_op op, const std::vector<char32_t>& parts,
                                             char32_t leave_out) const {
    const int slots = ids_parts(op);
    std::vector<const measured_layout*> rows;
    for (const measured_layout& m : measured)
        if (m.op == op && m.character != leave_out) rows.push_back(&m);
    std::vector<ink_box> out(static_cast<size_t>(slots));
    if (rows.empty()) {
        // A frame of 16 cells' margin, shared evenly.
        const int lo = 16, hi = INK_GRID_SIZE - 16;
        for (int slot = 0; slot < slots; ++slot) {
            // Two slots get 16 to 128 and 128 to 240; three get 16 to 90, 90 to 165 and 165 to
            // 240. Each end is computed as the next start, so rounding leaves no gap.
            const int a = lo + (hi - lo) * slot / slots, c = lo + (hi - lo) * (slot + 1) / slots;
            ink_box& b = out[size_t(slot)];
            if (side_by_side(op)) {
                b = {a, lo, c, hi};
            } else if (stacked(op)) {
                b = {lo, a, hi, c};
            } else {
                b = slot == 0 ? ink_box{lo, lo, hi, hi}
                              : ink_box{lo + 48, lo + 48, hi - 48, hi - 48};
            }
        }
        return out;
    }
    std::vector<double> features;
    for (const measured_layout* m : rows) features.push_back(stroke_share(op, m->parts));
    const double feature = stroke_share(op, parts);
    const std::vector<std::vector<char32_t>> alike = alike_parts(rows, parts);
    // Each side is fitted on its own over the same rows, so nothing here keeps x1 above x0; the
    // clamp at the end does.
    for (int slot = 0; slot < slots; ++slot)
        for (int k = 0; k < 4; ++k) {
            const double v =
                fitted(rows, features, parts, feature, alike, [slot, k](const measured_layout& m) {
                    const ink_box& b = m.boxes[size_t(slot)];
                    return double(k == 0 ? b.x0 : k == 1 ? b.y0 : k == 2 ? b.x1 : b.y1);
                });
            const int c = int(std::lround(v));
            ink_box& b = out[size_t(slot)];
            (k == 0 ? b.x0 : k == 1 ? b.y0 : k == 2 ? b.x1 : b.y1) = c;
        }
    // Neighbouring parts overlap no more than the operator's parts do at
    // the most (the tenth of its characters overlapping most): two effects
    // fitted from different characters may add up to boxes that run into
    // each other.
    if (side_by_side(op) || stacked(op)) {
        const bool along_x = side_by_side(op);
        auto start = [&](ink_box& b) -> int& { return along_x ? b.x0 : b.y0; };
        auto end = [&](ink_box& b) -> int& { return along_x ? b.x1 : b.y1; };
        for (int k = 0; k + 1 < slots; ++k) {
            std::vector<int> overlaps;
            for (const measured_layout* m : rows) {
                ink_box a = m->boxes[size_t(k)], c = m->boxes[size_t(k + 1)];
                overlaps.push_back(end(a) - start(c));
            }
            std::sort(overlaps.begin(), overlaps.end());
            // With 20 rows this is entry 18 of the sorted overlaps, with one row entry 0. A
            // negative value is a gap, and then at least that gap is enforced.
            const int most = overlaps[overlaps.size() * 9 / 10];
            ink_box& a = out[size_t(k)];
            ink_box& c = out[size_t(k + 1)];
            if (end(a) - start(c) > most) {
                // Both boxes give way about equally: an end of 140 and a start of 120 with most 4
                // meet at 130 and become 132 and 128. Writing the start as - most + most / 2 keeps
                // the overlap exact for odd values: 5 gives +2 and -3.
                const int middle = (end(a) + start(c)) / 2;
                end(a) = middle + most / 2;
                start(c) = middle - most + most / 2;
            }
        }
    }
    for (ink_box& b : out) {
        // The low side is clamped first because the high side is held at least one cell beyond it,
        // so every box returned holds a cell.
        b.x0 = std::clamp(b.x0, 0, INK_GRID_SIZE - 1);
        b.y0 = std::clamp(b.y0, 0, INK_GRID_SIZE - 1);
        b.x1 = std::clamp(b.x1, b.x0 + 1, INK_GRID_SIZE);
        b.y1 = std::clamp(b.y1, b.y0 + 1, INK_GRID_SIZE);
    }
    return out;
}

// Average number of separate ink runs met per line of the ink's box: scanning rows, two upright
// bars side by side give 2.
double stroke_crossings(const ink_grid& g, bool along_x) {
    const ink_box b = g.box();
    if (b.empty()) return 0;
    long runs = 0;
    const int lines = along_x ? b.height() : b.width();
    for (int line = 0; line < lines; ++line) {
        bool in = false;
        for (int p = 0; p < (along_x ? b.width() : b.height()); ++p) {
            const bool ink = along_x ? g.at(b.x0 + p, b.y0 + line) : g.at(b.x0 + line, b.y0 + p);
            runs += ink && !in;
            in = ink;
        }
    }
    return double(runs) / double(lines);
}

double layout_model::stroke_share(ids_op op, const std::vector<char32_t>& parts) const {
    // 0.5 is the neutral answer for three parts, unmeasured parts and parts without ink. Otherwise
    // densities 1 and 3 give the first part 0.25.
    if (parts.size() != 2) return 0.5;
    const bool along_x = side_by_side(op);
    double d[2];
    for (size_t k = 0; k < 2; ++k) {
        auto it = strokes.find(parts[k]);
        if (it == strokes.end()) return 0.5;
        d[k] = along_x ? it->second.across_rows : it->second.across_columns;
    }
    return d[0] + d[1] > 0 ? d[0] / (d[0] + d[1]) : 0.5;
}

// For a part seen fewer than three times in its slot, finds up to five more frequent parts with
// the nearest shapes; for others the list is empty, which makes fitted use the part's own effect
// alone.
std::vector<std::vector<char32_t>> layout_model::alike_parts(
    const std::vector<const measured_layout*>& rows, const std::vector<char32_t>& parts) const {
    constexpr int FEW = 3, NEIGHBOURS = 5;
    std::vector<std::vector<char32_t>> out(parts.size());
    for (size_t s = 0; s < parts.size(); ++s) {
        auto shape = shapes.find(parts[s]);
        if (!parts[s] || shape == shapes.end()) continue;
        std::unordered_map<char32_t, int> count;
        for (const measured_layout* m : rows)
            if (s < m->parts.size()) ++count[m->parts[s]];
        if (count[parts[s]] >= FEW) continue;
        std::vector<std::pair<float, char32_t>> near;
        for (const auto& [p, n] : count) {
            if (n < FEW || p == parts[s]) continue;
            auto other = shapes.find(p);
            if (other != shapes.end())
                near.push_back({shape_distance(shape->second, other->second), p});
        }
        // Equal distances fall back to the code point, so the choice does not depend on the map's
        // order.
        std::sort(near.begin(), near.end());
        for (size_t k = 0; k < near.size() && k < NEIGHBOURS; ++k) out[s].push_back(near[k].second);
    }
    return out;
}

ink_centre measured_layout::centre(size_t slot) const {
    if (slot < centres.size()) return centres[slot];
    const ink_box& b = boxes[slot];
    return {(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0};
}

std::vector<ink_centre> layout_model::centres_for(ids_op op, const std::vector<char32_t>& parts,
                                                  char32_t leave_out) const {
    std::vector<const measured_layout*> rows;
    for (const measured_layout& m : measured)
        if (m.op == op && m.character != leave_out) rows.push_back(&m);
    const std::vector<ink_box> boxes = boxes_for(op, parts, leave_out);
    std::vector<double> features;
    for (const measured_layout* m : rows) features.push_back(stroke_share(op, m->parts));
    const double feature = stroke_share(op, parts);
    const std::vector<std::vector<char32_t>> alike = alike_parts(rows, parts);
    std::vector<ink_centre> out;
    for (size_t slot = 0; slot < boxes.size(); ++slot) {
        const ink_box& b = boxes[slot];
        if (rows.empty()) {
            out.push_back({(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0});
            continue;
        }
        // x and y are fitted separately from the boxes, so a centre follows where the ink lay in
        // the rows rather than the middle of the predicted box.
        out.push_back({fitted(rows, features, parts, feature, alike,
                              [slot](const measured_layout& m) { return m.centre(slot).x; }),
                       fitted(rows, features, parts, feature, alike,
                              [slot](const measured_layout& m) { return m.centre(slot).y; })});
    }
    return out;
}

// Pools all parts met in this slot, not just one: the typical thickening or thinning the operator
// brings there.
stroke_weights layout_model::weight_ratio(ids_op op, int slot, char32_t leave_out) const {
    std::vector<double> stems, horizontals;
    for (const measured_layout& m : measured) {
        if (m.op != op || m.character == leave_out || size_t(slot) >= m.weight_ratios.size())
            continue;
        const stroke_weights& r = m.weight_ratios[size_t(slot)];
        if (r.stem > 0) stems.push_back(r.stem);
        if (r.horizontal > 0) horizontals.push_back(r.horizontal);
    }
    // Stems and horizontals are judged separately; with nothing measured the ratio is 1, meaning
    // no change. Of an even count the upper middle is taken: 0.8 and 0.9 give 0.9.
    auto median = [](std::vector<double>& v) {
        if (v.empty()) return 1.0;
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(stems), median(horizontals)};
}

const measured_layout* layout_model::donor(ids_op op, int slot, char32_t part, char32_t leave_out,
                                           const std::vector<ink_box>& expected) const {
    // The returned pointer leads into measured and may be void once another measure call adds
    // rows.
    const std::vector<const measured_layout*> d = donors(op, slot, part, leave_out, expected, 1);
    return d.empty() ? nullptr : d[0];
}

std::vector<const measured_layout*> layout_model::donors(ids_op op, int slot, char32_t part,
                                                         char32_t leave_out,
                                                         const std::vector<ink_box>& expected,
                                                         size_t count) const {
    std::vector<std::pair<int, const measured_layout*>> near;
    for (const measured_layout& m : measured) {
        // The operator is compared first, so m.parts is indexed only for rows with this operator's
        // number of parts.
        if (m.op != op || m.character == leave_out || m.parts[size_t(slot)] != part) continue;
        int d = 0;
        // All slots count, not only the wanted one: a drawing whose neighbours also sit where
        // expected ranks higher. With no expected boxes every distance is 0 and the order of
        // measuring decides.
        for (size_t k = 0; k < m.boxes.size() && k < expected.size(); ++k)
            d += box_distance(m.boxes[k], expected[k]);
        near.push_back({d, &m});
    }
    // Nearest first; among equals the earlier in the table.
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const measured_layout*> out;
    for (size_t k = 0; k < near.size() && k < count; ++k) out.push_back(near[k].second);
    return out;
}
