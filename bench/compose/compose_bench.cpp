// Leave-one-out measure of composition: every character of the table with
// a side-by-side or above-below description that a font has, with its
// parts, is composed from its parts with its own entry left out of the
// layout, and compared with the font's glyph on the 256 grid: intersection
// over union of the ink, and the stem and horizontal weights of each part
// against the same part of the real glyph.
//
// usage: bench_compose [--quick] [--no-ceilings] [--box-errors] [--donors N]
//                      [--at-centre] [--dump DIR] [--every N] [--limit N]
//                      [--characters TEXT] [FONT...]
// (FONT a family or a font file; default the Ming and Hei fonts of Debian's
// fonts-arphic-uming and fonts-wqy-zenhei). --quick: the way `compose`
// works only; --no-ceilings: without the ways that peek at the real glyph;
// --box-errors: how far the fitted boxes lie from the real ones; --donors,
// --at-centre: the composition's options; --dump: each composed and real
// glyph as a PBM and every character's figure; --every N: every n-th
// character.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "compose/align.h"
#include "compose/compose.h"
#include "compose/font_parts.h"
#include "compose/weight.h"

namespace {

// Nearest-rank percentile: the index is p times the last index, rounded, with no interpolation.
// With 20 values and p 0.5 that is 9.5, rounded to 10, the eleventh smallest; p 1.0 gives the
// largest. The list is taken by value because sorting must not reorder the caller's, which is
// often asked for two percentiles.
double percentile(std::vector<double> v, double p) {
    // An empty list has no last index (size() - 1 would wrap round), so 0 is returned; a report
    // without cases therefore prints zeros.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::lround(p * double(v.size() - 1)))];
}

// Writes the plain-text kind of PBM, where 1 is black, so ink shows black on white. A file that
// cannot be opened is passed over silently and the measuring goes on.
void write_pbm(const std::string& path, const ink_grid& g) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P1\n256 256\n");
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) std::fputc(g.at(x, y) ? '1' : '0', f);
        std::fputc('\n', f);
    }
    std::fclose(f);
}

// One composed character's figure, kept with its code point so that sorting by overlap does not
// lose which character it was.
struct result {
    char32_t character;
    double iou;
};

// One way of composing and its label in the report. The options here are a template: main copies
// them for each character before adding what differs from case to case.
struct mode {
    const char* name;
    compose_options options;
};

}  // namespace

// For each font the whole layout is measured once, then the cases chosen from it are run through
// each mode, the ceilings, the box errors and the single-character timing in turn. These stages
// read the same layout and the same list of cases, so their figures can be set side by side.
int main(int argc, char** argv) {
    std::string dump;
    size_t limit = 0;
    // The defaults come from compose_options itself, so a run without options measures what the
    // library does by default.
    int donors = compose_options{}.donors;
    bool ceilings = true;
    bool box_errors = false;
    bool at_centre = compose_options{}.at_centre;
    size_t every = 1;            // every n-th character only
    bool quick = false;          // the first way only
    std::vector<char32_t> only;  // these characters alone
    std::vector<std::string> fonts;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dump") && i + 1 < argc) {
            dump = argv[++i];
        } else if (!std::strcmp(argv[i], "--characters") && i + 1 < argc) {
            const std::string text = argv[++i];
            // The loop has no step of its own: it relies on next_utf8 moving pos past the
            // character it read. Text that fails to decode ends the list, keeping the characters
            // before it.
            for (size_t pos = 0; pos < text.size();) {
                char32_t c;
                if (!next_utf8(text, pos, c)) break;
                only.push_back(c);
            }
        } else if (!std::strcmp(argv[i], "--donors") && i + 1 < argc) {
            donors = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--box-errors")) {
            box_errors = true;
        } else if (!std::strcmp(argv[i], "--at-centre")) {
            at_centre = true;
        } else if (!std::strcmp(argv[i], "--no-ceilings")) {
            ceilings = false;
        } else if (!std::strcmp(argv[i], "--quick")) {
            quick = true;
        } else if (!std::strcmp(argv[i], "--every") && i + 1 < argc) {
            // atol gives 0 for text that is no number, and a negative value would turn into a huge
            // size_t step; the lower bound of 1 makes both mean every character.
            every = size_t(std::max(1L, std::atol(argv[++i])));
        } else if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) {
            // 0 stands for no limit.
            limit = size_t(std::atol(argv[++i]));
        } else {
            // Whatever matched no branch above is taken as a font, and that includes an option
            // needing a value when it comes last on the line.
            fonts.push_back(argv[i]);
        }
    }
    if (fonts.empty())
        fonts = {"/usr/share/fonts/truetype/arphic/uming.ttc",
                 "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"};
    const ids_table& table = builtin_ids_table();
    for (const std::string& font : fonts) {
        std::string open_error;
        std::unique_ptr<installed_font> face = installed_font::open(font, open_error);
        // One font that does not open ends the run with status 1; reports of the fonts before it
        // have been printed by then.
        if (!face) {
            std::fprintf(stderr, "%s\n", open_error.c_str());
            return 1;
        }
        const glyph_render render = installed_font_render(*face, 224);
        const auto t0 = std::chrono::steady_clock::now();
        layout_model layout;
        // Measured once with every character in it. Leaving one out is done later, by passing its
        // code point to each query, which spares a new measuring for each case.
        layout.measure(table, render);
        const double measure_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // These point into layout.measured, so that list must not grow or be reordered while the
        // cases are in use.
        std::vector<const measured_layout*> cases;
        for (const measured_layout& m : layout.measured)
            if ((m.op == ids_op::left_right || m.op == ids_op::above_below) &&
                (only.empty() || std::find(only.begin(), only.end(), m.character) != only.end()))
                cases.push_back(&m);
        // Thinning comes before the limit, so the two combine: --every 10 --limit 50 takes cases
        // 0, 10, 20 up to 490, and not the first 50 thinned to 5.
        if (every > 1) {
            std::vector<const measured_layout*> sample;
            for (size_t k = 0; k < cases.size(); k += every) sample.push_back(cases[k]);
            cases = std::move(sample);
        }
        if (limit && cases.size() > limit) cases.resize(limit);
        std::printf("%s: %zu characters measured in %.2f s, %zu side-by-side or above-below\n",
                    font.c_str(), layout.measured.size(), measure_s, cases.size());
        // For a name without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole
        // name is kept.
        const std::string font_name = font.substr(font.rfind('/') + 1);
        // The order matters: --quick runs the first entry alone, so the way the command composes
        // has to stay at the front.
        const mode modes[] = {
            {"parts from characters", {.from_characters = true, .keep_weight = true}},
            {"parts' own glyphs, weight kept", {.from_characters = false, .keep_weight = true}},
            {"parts' own glyphs, plain scaling", {.from_characters = false, .keep_weight = false}},
        };
        for (const mode& md : modes) {
            // Compares addresses to tell whether this is the first entry. It works because md is a
            // reference into the array; a copy would never match.
            if (quick && &md != modes) break;
            std::vector<double> ious, stem_err, horizontal_err, seconds;
            std::vector<result> results;
            for (const measured_layout* m : cases) {
                const ids_entry* e = table.find(m->character);
                // A fresh copy for each character, so that leave_out never carries over to the
                // next case. The command line's donors and at_centre apply to all modes alike.
                compose_options o = md.options;
                // Without this the character's own measured entry could supply the answer that the
                // composition is being tested on.
                o.leave_out = m->character;
                o.donors = donors;
                o.at_centre = at_centre;
                ink_grid composed, real;
                std::string error;
                const auto s0 = std::chrono::steady_clock::now();
                // A character that cannot be composed drops out of every figure of this mode, the
                // time included. The modes may thus cover different numbers of characters, which
                // is why the count is printed with each.
                if (!compose_glyph(e->ids, table, layout, render, o, composed, error)) continue;
                seconds.push_back(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count());
                // Drawn after the clock has been read, so the real glyph costs the composition no
                // time.
                render(m->character, real);
                const double iou = ink_iou(composed, real);
                ious.push_back(iou);
                results.push_back({m->character, iou});
                // The parts' weights: both glyphs cut as the layout cuts them.
                std::vector<ink_grid> part_glyphs, real_parts, composed_parts;
                for (char32_t p : m->parts) {
                    part_glyphs.emplace_back();
                    render(p, part_glyphs.back());
                }
                // Both glyphs are cut with the same part glyphs as a guide, so index k means the
                // same part in each. If either cut fails the weights are skipped, though the
                // overlap above still counts.
                if (cut_into_parts(real, m->op, part_glyphs, real_parts) &&
                    cut_into_parts(composed, m->op, part_glyphs, composed_parts))
                    for (size_t k = 0; k < real_parts.size(); ++k) {
                        // Each part is measured inside its own ink box, so a part that is merely
                        // misplaced does not count as an error of weight.
                        const stroke_weights r =
                            measure_stroke_weights(real_parts[k], real_parts[k].box());
                        const stroke_weights c =
                            measure_stroke_weights(composed_parts[k], composed_parts[k].box());
                        // The error is relative to the real part: a stem of 20 composed as 23
                        // gives 0.15, reported as 15.0 %. A real part with no stem measured is
                        // left out, as there is nothing to divide by.
                        if (r.stem > 0) stem_err.push_back(std::fabs(c.stem - r.stem) / r.stem);
                        if (r.horizontal > 0)
                            horizontal_err.push_back(std::fabs(c.horizontal - r.horizontal) /
                                                     r.horizontal);
                    }
                // Only the first mode has from_characters set. The file names do not carry the
                // mode, so a second one writing here would overwrite the first one's pictures.
                if (!dump.empty() && md.options.from_characters) {
                    std::string name;
                    append_utf8(name, m->character);
                    char code[16];
                    std::snprintf(code, sizeof code, "%04X", unsigned(m->character));
                    write_pbm(dump + "/" + font_name + "-" + code + "-composed.pbm", composed);
                    write_pbm(dump + "/" + font_name + "-" + code + "-real.pbm", real);
                }
            }
            std::printf(
                "  %-34s %4zu composed: IoU median %.3f, 10th percentile %.3f; stem width error "
                "median %.1f %%, horizontal %.1f %%; %.1f ms a character (slowest %.1f)\n",
                md.name, ious.size(), percentile(ious, 0.5), percentile(ious, 0.1),
                100 * percentile(stem_err, 0.5), 100 * percentile(horizontal_err, 0.5),
                1000 * percentile(seconds, 0.5), 1000 * percentile(seconds, 1.0));
            // Lowest overlap first; both the figures file and the list of the ten worst below
            // depend on this order.
            std::sort(results.begin(), results.end(),
                      [](const result& a, const result& b) { return a.iou < b.iou; });
            if (!dump.empty() && md.options.from_characters) {
                // Every character's figure, worst first, beside the pictures.
                if (FILE* f = std::fopen((dump + "/" + font_name + "-iou.txt").c_str(), "w")) {
                    for (const result& r : results) {
                        std::string name;
                        append_utf8(name, r.character);
                        std::fprintf(f, "%04X %s %.3f\n", unsigned(r.character), name.c_str(),
                                     r.iou);
                    }
                    std::fclose(f);
                }
            }
            std::string worst;
            for (size_t k = 0; k < results.size() && k < 10; ++k) {
                append_utf8(worst, results[k].character);
                char v[32];
                std::snprintf(v, sizeof v, " %.2f  ", results[k].iou);
                worst += v;
            }
            std::printf("    worst: %s\n", worst.c_str());
        }
        // The ceilings of the layout: each part as the chosen character draws
        // it, moved to where the real glyph has it (its box; then the move
        // putting most of its ink on the real part's), and the best any of
        // the twelve characters nearest in boxes gives, so moved.
        if (ceilings) {
            std::vector<double> boxed, centred, aligned, best_donor;
            // Draws d's character, cuts it guided by its parts' own glyphs and hands over part k.
            // It returns false, leaving piece untouched, when the cut fails.
            auto piece_of = [&](const measured_layout& d, size_t k, ink_grid& piece) {
                ink_grid donor;
                std::vector<ink_grid> donor_parts, pieces;
                render(d.character, donor);
                for (char32_t p : d.parts) {
                    donor_parts.emplace_back();
                    render(p, donor_parts.back());
                }
                if (!cut_into_parts(donor, d.op, donor_parts, pieces)) return false;
                piece = std::move(pieces[k]);
                return true;
            };
            for (const measured_layout* m : cases) {
                // The first is the glyph to match; the other four each gather one piece per part
                // and start without ink, since add only ever sets cells.
                ink_grid real, placed, centred_ink, moved, best;
                render(m->character, real);
                std::vector<ink_grid> part_glyphs, real_parts;
                for (char32_t p : m->parts) {
                    part_glyphs.emplace_back();
                    render(p, part_glyphs.back());
                }
                // Without the real parts there is nothing to aim at, so the character is left out
                // of all four ceilings together.
                if (!cut_into_parts(real, m->op, part_glyphs, real_parts)) continue;
                std::vector<ink_box> real_boxes;
                for (const ink_grid& p : real_parts) real_boxes.push_back(p.box());
                // Cells are joined by OR, so ink where two parts overlap counts once.
                auto add = [](ink_grid& into, const ink_grid& g) {
                    for (size_t i = 0; i < g.cells.size(); ++i) into.cells[i] |= g.cells[i];
                };
                for (size_t k = 0; k < m->parts.size(); ++k) {
                    // The donor is chosen by the real glyph's boxes, which an ordinary composition
                    // does not know, while the character itself is still named so that it cannot
                    // be its own donor.
                    const measured_layout* d =
                        layout.donor(m->op, int(k), m->parts[k], m->character, real_boxes);
                    ink_grid piece, here;
                    if (!d) {
                        // No other character has the part there: its own glyph.
                        place_part(part_glyphs[k], real_boxes[k], true, here);
                    } else {
                        if (!piece_of(*d, k, piece)) continue;
                        place_part(piece, real_boxes[k], true, here);
                    }
                    add(placed, here);
                    // The move is the difference of the centres rounded to whole cells: from x
                    // 100.4 to 103.1 is 2.7, so 3 cells to the right.
                    const ink_centre ca = centre_of(here), cb = centre_of(real_parts[k]);
                    add(centred_ink, shifted(here, int(std::lround(cb.x - ca.x)),
                                             int(std::lround(cb.y - ca.y))));
                    // Starts again from the piece as placed in the box, not from the centred one,
                    // so the second and third ceilings are independent of each other.
                    const ink_shift s = best_shift(here, real_parts[k], 16);
                    add(moved, shifted(here, s.dx, s.dy));
                    // Every nearby character's drawing of the part, moved best.
                    std::vector<std::pair<int, const measured_layout*>> near;
                    // Candidates have the same part at the same position k; their other part may
                    // be anything. The operator is compared first, so that parts[k] is read only
                    // from a description of the same form.
                    for (const measured_layout& o : layout.measured) {
                        if (o.op != m->op || o.character == m->character ||
                            o.parts[k] != m->parts[k])
                            continue;
                        // The distance adds up all four edges of every part's box, not of part k
                        // alone. A candidate differing only in one box lying 3 cells further right
                        // scores 6, as both x0 and x1 are off by 3.
                        int dist = 0;
                        for (size_t j = 0; j < o.boxes.size(); ++j)
                            dist += std::abs(o.boxes[j].x0 - real_boxes[j].x0) +
                                    std::abs(o.boxes[j].x1 - real_boxes[j].x1) +
                                    std::abs(o.boxes[j].y0 - real_boxes[j].y0) +
                                    std::abs(o.boxes[j].y1 - real_boxes[j].y1);
                        near.push_back({dist, &o});
                    }
                    // Only the distance is compared, so candidates equally far away come in no
                    // particular order.
                    std::sort(near.begin(), near.end(),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
                    // The chosen donor's result is the one to beat. A nearby character replaces it
                    // only with a strictly greater overlap, so for each part this ceiling is never
                    // below the one before it.
                    ink_grid chosen = shifted(here, s.dx, s.dy);
                    double chosen_iou = ink_iou(chosen, real_parts[k]);
                    for (size_t j = 0; j < near.size() && j < 12; ++j) {
                        ink_grid other, there;
                        // A candidate whose cut fails still uses up one of the twelve tries; the
                        // thirteenth is not called in for it.
                        if (!piece_of(*near[j].second, k, other)) continue;
                        place_part(other, real_boxes[k], true, there);
                        const ink_shift t = best_shift(there, real_parts[k], 16);
                        there = shifted(there, t.dx, t.dy);
                        const double iou = ink_iou(there, real_parts[k]);
                        if (iou > chosen_iou) chosen_iou = iou, chosen = std::move(there);
                    }
                    add(best, chosen);
                }
                // All four lists grow together, so their percentiles cover the same characters.
                boxed.push_back(ink_iou(placed, real));
                centred.push_back(ink_iou(centred_ink, real));
                aligned.push_back(ink_iou(moved, real));
                best_donor.push_back(ink_iou(best, real));
            }
            const std::pair<const char*, std::vector<double>*> figures[] = {
                {"parts moved to the real boxes", &boxed},
                {"to the real parts' ink centres", &centred},
                {"then onto the real parts' ink", &aligned},
                {"best of 12 characters, so moved", &best_donor}};
            for (const auto& [name, v] : figures)
                std::printf("  %-34s %4zu composed: IoU median %.3f, 10th percentile %.3f\n", name,
                            v->size(), percentile(*v, 0.5), percentile(*v, 0.1));
        }
        if (box_errors) {
            // How far the fitted boxes and centres lie from the real glyph's.
            for (ids_op op : {ids_op::left_right, ids_op::above_below}) {
                // Two parts with six figures each, stored at k * 6 + figure: the second part's y1
                // is at 1 * 6 + 3 = 9. The printed heading follows the same order.
                std::vector<std::vector<double>> err(12);
                for (const measured_layout* m : cases) {
                    if (m->op != op) continue;
                    const std::vector<ink_box> b = layout.boxes_for(op, m->parts, m->character);
                    const std::vector<ink_centre> c =
                        layout.centres_for(op, m->parts, m->character);
                    for (size_t k = 0; k < 2; ++k) {
                        const ink_box& r = m->boxes[k];
                        // Absolute differences, so that boxes too far left and too far right do
                        // not cancel out in the median.
                        err[k * 6 + 0].push_back(std::abs(b[k].x0 - r.x0));
                        err[k * 6 + 1].push_back(std::abs(b[k].y0 - r.y0));
                        err[k * 6 + 2].push_back(std::abs(b[k].x1 - r.x1));
                        err[k * 6 + 3].push_back(std::abs(b[k].y1 - r.y1));
                        err[k * 6 + 4].push_back(std::fabs(c[k].x - m->centre(k).x));
                        err[k * 6 + 5].push_back(std::fabs(c[k].y - m->centre(k).y));
                    }
                }
                std::printf("  %s errors (median / 90th percentile), x0 y0 x1 y1 cx cy:",
                            op == ids_op::left_right ? "side by side" : "stacked");
                // The bar before index 6 parts the first part's figures from the second's.
                for (size_t k = 0; k < err.size(); ++k)
                    std::printf("%s %.1f/%.1f", k == 6 ? "  |" : "", percentile(err[k], 0.5),
                                percentile(err[k], 0.9));
                std::printf("\n");
            }
        }
        // What the command does for one character: a layout measured for its
        // parts alone, then the composition.
        std::vector<double> command_s;
        // At most 20 cases, since each one measures a layout anew.
        for (size_t k = 0; k < cases.size() && k < 20; ++k) {
            ink_grid out;
            std::string error;
            const ids_entry* e = table.find(cases[k]->character);
            const auto s0 = std::chrono::steady_clock::now();
            // The renderer is made inside the timed span and anew for each character, so no case
            // gains from glyphs drawn for an earlier one.
            compose_from_font(e->ids, installed_font_render(*face, 224), out, error);
            command_s.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count());
        }
        std::printf(
            "  one character as the command composes it (layout of its parts measured "
            "first, nothing cached): median %.0f ms, slowest %.0f ms\n",
            1000 * percentile(command_s, 0.5), 1000 * percentile(command_s, 1.0));
    }
    return 0;
}
