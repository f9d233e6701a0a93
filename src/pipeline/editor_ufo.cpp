/*
 * Carries one glyph between the editor and a UFO on disk. Saving writes the placed outline and
 * adds the editor's own contours to the same glyph document; opening reads those contours back if
 * present and also draws the outline into a 256 by 256 cell bitmap. For drawing, each contour is
 * flattened to a closed polygon, and each row of cells is then filled by nonzero winding. Outline
 * y runs upward and grid y downward, so rows are the baseline row minus y.
 */
#include "pipeline/editor_ufo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fontfile/code_map.h"
#include "fontfile/editor_lib.h"
#include "fontfile/export_glif.h"
#include "fontfile/placed_documents.h"
#include "fontfile/ufo_writer.h"
#include "geometry/outline_offset.h"
#include "pipeline/glyph_outlines.h"

namespace {

struct Vec {
    double x, y;
};

// A Bézier curve of any degree by de Casteljau's construction.
Vec bezier(std::vector<Vec> p, double t) {
    // Each pass replaces n points by the n - 1 points at t between neighbours; a cubic's four
    // points take three passes. p must not be empty, and being a copy it can be overwritten.
    for (size_t n = p.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i)
            p[i] = {p[i].x + (p[i + 1].x - p[i].x) * t, p[i].y + (p[i + 1].y - p[i].y) * t};
    return p[0];
}

constexpr int CURVE_STEPS = 16;

// Appends the curve without its start point, which the polygon already ends with.
void add_curve(const std::vector<Vec>& control, std::vector<Vec>& polygon) {
    if (control.size() == 2) {
        polygon.push_back(control[1]);
        return;
    }
    for (int k = 1; k <= CURVE_STEPS; ++k)
        polygon.push_back(bezier(control, double(k) / CURVE_STEPS));
}

Vec mid(Vec a, Vec b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// One contour as a closed polygon in grid coordinates (y downward).
std::vector<Vec> flatten(const std::vector<glif_point>& points, int baseline_row) {
    std::vector<Vec> polygon;
    const size_t n = points.size();
    // The index wraps around the contour. With the baseline at row 200, a point at y = 50 lands on
    // row 150.
    auto at = [&](size_t i) {
        const glif_point& p = points[i % n];
        return Vec{p.x, baseline_row - p.y};
    };
    // Walking starts at an on-curve point, because a curve segment needs a known start.
    size_t first = n;
    for (size_t i = 0; i < n; ++i)
        if (!points[i].type.empty()) {
            first = i;
            break;
        }
    if (first == n) {
        // Off-curve points alone: a quadratic spline through their midpoints.
        for (size_t i = 0; i < n; ++i) {
            // Each off-curve point bends one arc between the midpoints on either side of it, and
            // the last arc ends where the first began.
            const Vec a = mid(at(i), at(i + 1)), c = at(i + 1), b = mid(at(i + 1), at(i + 2));
            if (i == 0) polygon.push_back(a);
            add_curve({a, c, b}, polygon);
        }
        return polygon;
    }
    polygon.push_back(at(first));
    std::vector<Vec> off;
    // Running up to and including n comes back to the first point, so off-curve points listed
    // before it still shape the closing segment.
    for (size_t k = 1; k <= n; ++k) {
        const glif_point& p = points[(first + k) % n];
        const Vec v = at(first + k);
        if (p.type.empty()) {
            off.push_back(v);
            continue;
        }
        const Vec start = polygon.back();
        // With a single off-curve point the general case below already yields the right quadratic.
        if (p.type == "qcurve" && off.size() > 1) {
            // Implied on-curve points halfway between off-curve ones.
            Vec from = start;
            for (size_t i = 0; i + 1 < off.size(); ++i) {
                const Vec to = mid(off[i], off[i + 1]);
                add_curve({from, off[i], to}, polygon);
                from = to;
            }
            add_curve({from, off.back(), v}, polygon);
        } else {
            // The number of off-curve points sets the degree: none gives a line, one a quadratic,
            // two a cubic.
            std::vector<Vec> control{start};
            control.insert(control.end(), off.begin(), off.end());
            control.push_back(v);
            add_curve(control, polygon);
        }
        off.clear();
    }
    return polygon;
}

}  // namespace

// Takes either U+ with one to six hex digits, or exactly four decimal digits, which
// unicode_of_code translates. U+41 is also four characters long, but the first branch settles it
// as 0x41.
std::optional<uint32_t> parse_glyph_code(const std::string& text) {
    if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+') {
        // Six hex digits at most, so the sum cannot overflow 32 bits before the range check.
        if (text.size() > 8) return std::nullopt;
        uint32_t u = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return std::nullopt;
            u = u * 16 + uint32_t(d);
        }
        // Zero, values past the end of Unicode and surrogate halves name no character.
        if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
        return u;
    }
    if (text.size() != 4) return std::nullopt;
    int code = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        code = code * 10 + (c - '0');
    }
    return unicode_of_code(code);
}

bool save_glyph_into_ufo(const std::string& path, const glyph_contours& outlines, uint32_t unicode,
                         std::string& error) {
    ufo_glyph g;
    g.unicode = unicode;
    g.name = glyph_name_of(unicode);
    g.origin = "the editor's glyph";
    g.glif = glif_placed_document(place_glyph(outlines, outline_place::ink_edge), g.name, g.unicode,
                                  DEFAULT_BASELINE_ROW, glif_numbers::binary_256);
    // The editor's contours go last in the glyph element.
    const std::string close = "</glyph>\n";
    // The position is counted back from the end, so the document must end in exactly this closing
    // tag and newline.
    g.glif.insert(g.glif.size() - close.size(), editor_lib_element(outlines));
    return write_ufo(path, {g}, ufo_settings{}, error);
}

bool open_glyph_of_ufo(const std::string& path, uint32_t unicode, size_t max_contours,
                       size_t max_points, opened_ufo_glyph& out, std::string& error) {
    out = opened_ufo_glyph{};
    std::string text, reason;
    if (!read_ufo_glyph(path, unicode, text, error)) return false;
    glif_glyph g;
    if (!read_glif(text, g, reason)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", unsigned(unicode));
        error = path + ": the glyph of " + hex + ": " + reason;
        return false;
    }
    switch (read_editor_lib(g.lib, max_contours, max_points, out.contours, reason)) {
        case editor_lib_state::ok:
            out.editor_contours = true;
            break;
        // No error: a glyph without the editor's element still opens, with its cells alone, and
        // editor_contours is not set.
        case editor_lib_state::absent:
            break;
        case editor_lib_state::damaged:
        case editor_lib_state::newer:
            // Contours that are there but cannot be read refuse the whole open instead of falling
            // back on the drawn outline.
            error = path + ": " + reason;
            return false;
    }
    out.cells.assign(size_t(256) * 256, 0);
    render_glif_onto_grid(g, DEFAULT_BASELINE_ROW, out.cells.data());
    return true;
}

// cells must have room for 65536 bytes; cell (x, y) is at x * 256 + y, as in glyph_bitmap.
void render_glif_onto_grid(const glif_glyph& g, int baseline_row, uint8_t* cells) {
    std::memset(cells, 0, size_t(256) * 256);
    struct Edge {
        Vec a, b;
    };
    std::vector<Edge> edges;
    for (const std::vector<glif_point>& c : g.contours) {
        if (c.empty()) continue;
        const std::vector<Vec> polygon = flatten(c, baseline_row);
        for (size_t i = 0; i < polygon.size(); ++i)
            edges.push_back({polygon[i], polygon[(i + 1) % polygon.size()]});
    }
    struct Crossing {
        double x;
        int winding;
    };
    std::vector<Crossing> row;
    for (int y = 0; y < 256; ++y) {
        // Rows are sampled at the centres of their cells.
        const double cy = y + 0.5;
        row.clear();
        for (const Edge& e : edges) {
            // An end exactly on the line counts as above it, so a corner shared by two edges is
            // not counted twice. Horizontal edges drop out here too, which keeps the division
            // below from having a zero divisor.
            if ((e.a.y <= cy) == (e.b.y <= cy)) continue;
            // Sorting needs comparable numbers and the int casts below need values in range. A NaN
            // fails the test x >= -1 and so becomes -1.
            double x = e.a.x + (cy - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
            // Far off the grid (or no number, from coordinates of any size)
            // is as good as its edge.
            if (!(x >= -1)) x = -1;
            if (!(x <= 257)) x = 257;
            // Edges going down the grid count +1 and those going up -1.
            row.push_back({x, e.b.y > e.a.y ? 1 : -1});
        }
        std::sort(row.begin(), row.end(),
                  [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            winding += row[i].winding;
            // Zero means outside. An inner contour running against the outer one brings the sum
            // back to 0 and leaves a hole; one running the same way makes it 2 and stays filled.
            if (winding == 0) continue;
            // Cells whose centre lies between this crossing and the next.
            const int from = std::max(0, int(std::ceil(row[i].x - 0.5)));
            const int to = std::min(255, int(std::ceil(row[i + 1].x - 0.5)) - 1);
            for (int x = from; x <= to; ++x) cells[x * 256 + y] = 1;
        }
    }
}
