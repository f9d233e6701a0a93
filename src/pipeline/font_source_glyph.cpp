/*
 * Draws a character of an installed font as cells and traces their edges into outlines. The 256
 * path goes through the shared glyph_bitmap and trace_matrix_source; the fine path keeps its own
 * cell buffer.
 */
#include "pipeline/font_source_glyph.h"

#include <algorithm>
#include <vector>

#include "fit/smooth_fit.h"
#include "fontsource/font_glyph.h"
#include "model/model.h"
#include "trace/cell_trace.h"

bool trace_font_source(const std::string& source, int baseline_row, const GlyphTraceOptions& o,
                       uint32_t& code_point, TracedGlyph& out, std::string& error) {
    out = TracedGlyph{};
    uint32_t cp = 0;
    const installed_font* font = open_font_source(source, cp, error);
    if (!font) return false;
    // Fitting and any placing other than on the ink's edge are done by the dot-matrix tracing, so
    // either forces the 256 grid.
    const bool on_256 = o.fine.grid == 256 || o.fit || o.place != outline_place::ink_edge;
    if (on_256) {
        if (!render_onto_grid(*font, cp, baseline_row, glyph.glyph_bitmap, error)) return false;
        trace_matrix_source(o, out);
        code_point = cp;
        return true;
    }
    const int grid = o.fine.grid > 0 ? o.fine.grid : FINE_GRID_DEFAULT_MAX;
    const double per_cell = grid / double(GRID_SIZE);
    coverage_bitmap cover;
    if (!font->render(cp, grid_frame(baseline_row, per_cell), cover, error)) return false;
    std::vector<uint8_t> ink(size_t(grid) * size_t(grid));
    for (int y = 0; y < grid; y++)
        for (int x = 0; x < grid; x++)
            ink[size_t(y) * size_t(grid) + size_t(x)] = cover.at(x, y) >= GRID_INK_COVERAGE;
    // As a picture's glyph: specks under a 256 cell and a half left out.
    const long long min_cells = std::max(2LL, (long long)(1.5 * per_cell * per_cell + 0.5));
    // At 1024 cells per_cell is 4, and the minimum is 1.5 * 16 + 0.5 = 24.5, cut to 24 cells.
    const CellTrace traced = trace_cells(ink, grid, min_cells);
    // The factor 1 / per_cell brings the points back to units of the 256 grid.
    for (const CellBoundary& b : traced.boundaries)
        out.outlines.push_back(o.fine.smooth
                                   ? smooth_boundary(b, grid, 1 / per_cell, o.fine.smoothing)
                                   : boundary_polygon(b, 1 / per_cell));
    out.grid = grid;
    // Set on success only, here as on the 256 path.
    code_point = cp;
    return true;
}
