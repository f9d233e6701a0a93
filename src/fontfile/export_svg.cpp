/*
 * Writes contours as one SVG path element in which each contour with segments is a closed subpath.
 * svg_document first places the control points with outline_place::drawn and then takes the same
 * route as svg_placed_document, so both write their curves alike. svg_head leaves the svg element
 * open, and each caller adds the closing tag after whatever it puts behind the path.
 */
#include <cstdio>

#include "fontfile/export_svg.h"
#include "geometry/curves.h"
#include "fontfile/export_number.h"
#include "fontfile/placed_documents.h"

namespace {
// The editor's point mark colours (VGA palette entries 1..4).
const char* const KIND_COLOURS[4] = {"#0000aa", "#00aa00", "#00aaaa", "#aa0000"};

std::string xy(curve_point p) { return export_number(p.x) + " " + export_number(p.y); }
}  // namespace

// Only the first segment's from is written; later segments start where the one before ended, so
// they must be listed end to end. A contour without segments has no start point and is skipped. A
// single line from (0, 0) to (10.5, 0) gives "M0 0 L10.5 0 Z".
std::string svg_path_data(const std::vector<placed_contour>& outlines) {
    std::string d;
    for (const placed_contour& c : outlines) {
        if (c.segments.empty()) continue;
        if (!d.empty()) d += ' ';
        d += 'M';
        d += xy(c.segments[0].from);
        for (const curve_segment& s : c.segments) {
            switch (s.kind) {
                case curve_kind::line:
                    d += " L" + xy(s.to);
                    break;
                case curve_kind::quadratic:
                    d += " Q" + xy(s.c1) + " " + xy(s.to);
                    break;
                case curve_kind::cubic:
                    d += " C" + xy(s.c1) + " " + xy(s.c2) + " " + xy(s.to);
                    break;
            }
        }
        d += " Z";
    }
    return d;
}

namespace {
std::string svg_head(const std::string& path_data) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
           "viewBox=\"0 0 256 256\">\n  <path d=\"" +
           path_data + "\" fill=\"black\" fill-rule=\"nonzero\"/>\n";
}
}  // namespace

std::string svg_placed_document(const std::vector<placed_contour>& outlines) {
    return svg_head(svg_path_data(outlines)) + "</svg>\n";
}

std::string svg_document(const glyph_contours& outlines, bool show_points) {
    std::vector<placed_contour> placed;
    for (const std::vector<control_point>& pts : outlines)
        placed.push_back(place_contour(pts, outline_place::drawn));
    std::string out = svg_head(svg_path_data(placed));
    if (show_points) {
        out += "  <g stroke=\"none\">\n";
        // The circles take the control points' own coordinates, while the path has gone through
        // place_contour. They come after the path, so they are drawn on top of it.
        for (const std::vector<control_point>& pts : outlines)
            for (const control_point& p : pts)
                out += "    <circle cx=\"" + std::to_string(p.x) + "\" cy=\"" +
                       std::to_string(p.y) + "\" r=\"1.5\" fill=\"" +
                       KIND_COLOURS[p.kind & SEG_KIND_MASK] + "\"/>\n";
        out += "  </g>\n";
    }
    out += "</svg>\n";
    return out;
}
