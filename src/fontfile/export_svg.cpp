#include <cstdio>

#include "fontfile/curves.h"
#include "fontfile/export.h"
#include "fontfile/export_number.h"

namespace {
// The editor's point mark colours (VGA palette entries 1..4).
const char* const KIND_COLOURS[4] = {"#0000aa", "#00aa00", "#00aaaa", "#aa0000"};

std::string xy(curve_point p) { return export_number(p.x) + " " + export_number(p.y); }
}  // namespace

std::string svg_document(const glyph_contours& outlines, bool show_points) {
    std::string d;
    for (const std::vector<control_point>& pts : outlines) {
        if (pts.empty()) continue;
        std::vector<curve_segment> curves = contour_curves(pts);
        if (!d.empty()) d += ' ';
        d += "M" + xy(curves[0].from);
        for (const curve_segment& s : curves) {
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
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 "
        "256\">\n";
    out += "  <path d=\"" + d + "\" fill=\"black\" fill-rule=\"nonzero\"/>\n";
    if (show_points) {
        out += "  <g stroke=\"none\">\n";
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
