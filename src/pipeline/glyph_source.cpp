/*
 * Traces pictures and dot matrices into placed outlines, with notes on what was left out. The 256
 * paths fill or read the shared glyph_bitmap and meet in trace_dot_matrix; a finer picture is
 * traced straight from its own cells.
 */
#include "pipeline/glyph_source.h"

#include <algorithm>

#include "model/model.h"
#include "pipeline/glyph_outlines.h"
#include "trace/cell_trace.h"

namespace {

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The dot-matrix glyph of glyph_bitmap traced as the editor traces it.
void trace_dot_matrix(const GlyphTraceOptions& o, TracedGlyph& out) {
    int left_out = 0;
    out.outlines = place_glyph(trace_glyph_outlines(o.fit, &left_out), o.place);
    out.grid = 256;
    if (left_out > 0)
        out.notes.push_back(plural(left_out, "piece", "pieces") +
                            " of fewer than 11 boundary steps left out as too small to trace");
}

}  // namespace

bool trace_picture_source(FILE* picture, const GlyphTraceOptions& o, TracedGlyph& out,
                          std::string& error) {
    // Cleared first, so a failed read leaves no outlines of an earlier glyph.
    out = TracedGlyph{};
    if (o.legacy_resample) {
        if (!read_picture_as_bitmap(picture, o.legacy, glyph.glyph_bitmap, error)) return false;
        trace_dot_matrix(o, out);
        return true;
    }
    // Fitting and placing work on glyph_bitmap, so either one overrides a finer grid.
    const bool on_256 = o.fine.grid == 256 || o.fit || o.place != outline_place::ink_edge;
    if (on_256) {
        int grid = 256;
        std::vector<uint8_t> ink;
        if (!read_picture_cells(picture, o.fine, grid, ink, error)) return false;
        // Has to come before trace_dot_matrix, which takes its ink from glyph_bitmap and not from
        // an argument.
        picture_cells_to_bitmap(ink, glyph.glyph_bitmap);
        trace_dot_matrix(o, out);
        return true;
    }
    PictureGlyph g;
    if (!trace_picture_glyph(picture, o.fine, g, error)) return false;
    out.outlines = std::move(g.outlines);
    out.grid = g.grid;
    if (g.small_pieces > 0)
        out.notes.push_back(plural(g.small_pieces, "speck", "specks") +
                            " of ink under a cell and a half of the 256 grid left out");
    return true;
}

void trace_matrix_source(const GlyphTraceOptions& o, TracedGlyph& out) {
    out = TracedGlyph{};
    // Smoothing applies only when it was asked for, and gives way to a fit or another placing.
    if (!o.smooth_given || o.fit || o.place != outline_place::ink_edge) {
        trace_dot_matrix(o, out);
        return;
    }
    std::vector<uint8_t> ink(GLYPH_CELLS);
    for (int y = 0; y < GRID_SIZE; ++y)
        for (int x = 0; x < GRID_SIZE; ++x)
            ink[size_t(y) * GRID_SIZE + size_t(x)] = glyph_cell(x, y) & CELL_INK;
    // The minimum of 1 keeps even single cells, unlike the dot-matrix trace, which drops
    // boundaries under 11 steps.
    const CellTrace traced = trace_cells(ink, GRID_SIZE, 1);
    for (const CellBoundary& b : traced.boundaries)
        out.outlines.push_back(smooth_boundary(b, GRID_SIZE, 1.0, o.fine.smoothing));
}
