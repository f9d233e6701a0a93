/*
 * Turns pictures of filled-in sheets into glyph outlines, with a JSON description telling which
 * character belongs to which cell. Each picture must be readable, show a page of this sheet, lie
 * within its page count and not repeat a page already read; then its cells are sampled,
 * thresholded and traced one after another. The tracing takes its input from the shared
 * glyph_bitmap, so a cell's ink has to be copied there just before its trace. The first failure
 * ends the call with a one-line error.
 */
#include "pipeline/sheet_glyphs.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "fontsource/font_glyph.h"
#include "image/picture.h"
#include "model/model.h"
#include "pipeline/glyph_source.h"
#include "platform/checked_open.h"
#include "sheet/sheet_detect.h"
#include "sheet/sheet_layout.h"

namespace {

// Cells are counted from 1 in messages: index 0 holding U+0041 gives "1 (A U+0041)".
std::string cell_name(const sheet_description& s, size_t index) {
    char cp[16];
    std::snprintf(cp, sizeof cp, "U+%04X", unsigned(s.cells[index].code_point));
    return std::to_string(index + 1) + " (" + utf8_of(s.cells[index].code_point) + " " + cp + ")";
}

}  // namespace

bool cut_sheet_pictures(const std::vector<std::string>& pictures, const std::string& json_path,
                        bool fit, outline_place place, sheet_cut& out, std::string& error) {
    out = sheet_cut{};
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!read_file_checked(json_path, 16 << 20, bytes, reason)) {
        error = json_path + ": " + reason;
        return false;
    }
    sheet_description sheet;
    if (!parse_sheet_json(std::string(bytes.begin(), bytes.end()), sheet, reason)) {
        error = json_path + ": " + reason;
        return false;
    }
    const sheet_geometry& g = sheet.geometry;
    const int per_page = g.columns * g.rows;
    // Kept across all the pictures, with the path as the value so that a repeated page can name
    // the picture that had it first.
    std::map<int, std::string> pages_read;
    for (const std::string& path : pictures) {
        FILE* file = open_checked(path, ANY_SIZE, reason);
        if (!file) {
            error = path + ": " + reason;
            return false;
        }
        GreyPicture grey;
        const bool read = read_grey_picture(file, grey, reason);
        // Closed before the result is looked at, so that both outcomes release the file.
        std::fclose(file);
        if (!read) {
            error = path + ": " + reason;
            return false;
        }
        sheet_picture picture{grey.width, grey.height, grey.grey.data()};
        found_page page;
        if (!find_sheet_page(picture, g, page, reason)) {
            error = path + ": " + reason;
            return false;
        }
        // The id is compared before the page number, which has no meaning for another sheet.
        if (page.id != sheet.id) {
            error = path + ": the markers of sheet " + page.id + ", not of sheet " + sheet.id +
                    " (" + json_path + ")";
            return false;
        }
        // Pages count from 0 here and from 1 in messages: for a sheet of 2 pages, page.page 2 is
        // refused and reported as page 3.
        if (page.page >= sheet.pages) {
            error = path + ": page " + std::to_string(page.page + 1) + " of sheet " + sheet.id +
                    ", but " + json_path + " has " + std::to_string(sheet.pages) + " page" +
                    (sheet.pages == 1 ? "" : "s");
            return false;
        }
        if (auto it = pages_read.find(page.page); it != pages_read.end()) {
            error = path + ": page " + std::to_string(page.page + 1) + " again (" + it->second +
                    " has it)";
            return false;
        }
        pages_read[page.page] = path;

        std::vector<std::string> empty;
        const size_t first = size_t(page.page) * size_t(per_page);
        // With 50 cells a page, page 1 takes cells 50 to 99, or 50 to 69 when the sheet has only
        // 70. A page that would start past the last cell runs the loop zero times.
        const size_t last = std::min(sheet.cells.size(), first + size_t(per_page));
        std::vector<float> sampled;
        cell_ink ink;
        for (size_t i = first; i < last; i++) {
            const sheet_cell& cell = sheet.cells[i];
            sample_cell(picture, page, g, cell.row, cell.column, sampled);
            threshold_cell(sampled, ink);
            // An empty cell gives no glyph, so positions in out.glyphs can differ from cell
            // numbers; sg.index keeps the cell's place in the description.
            if (ink.count == 0) {
                empty.push_back(cell_name(sheet, i));
                continue;
            }
            if (ink.at_border)
                out.notes.push_back(path + ": cell " + cell_name(sheet, i) +
                                    ": the ink crosses the cell's border; traced as far as the "
                                    "cell");
            // Overwrites the ink of the cell before. The length is a count of elements, so the
            // cells must be single bytes laid out as the bitmap is.
            std::memcpy(glyph.glyph_bitmap, ink.cells.data(), ink.cells.size());
            sheet_glyph sg;
            sg.code_point = cell.code_point;
            sg.index = int(i);
            sg.origin = path + ": cell " + std::to_string(i + 1);
            // The faithful path's tracing along the cells' edges, smoothed
            // (the dot-matrix tracing with the editor's fit or centre lines).
            GlyphTraceOptions how;
            how.smooth_given = true;
            how.fit = fit;
            how.place = place;
            TracedGlyph traced;
            trace_matrix_source(how, traced);
            sg.outlines = std::move(traced.outlines);
            out.glyphs.push_back(std::move(sg));
        }
        if (!empty.empty()) {
            std::string line = path + ": " + std::to_string(empty.size()) + " empty cell" +
                               (empty.size() == 1 ? "" : "s") + " skipped:";
            for (const std::string& e : empty) line += " " + e;
            out.notes.push_back(line);
        }
    }
    return true;
}
