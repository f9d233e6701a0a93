#include "fontfile/glyph_outlines.h"

#include "fit/fit.h"
#include "trace/trace.h"

glyph_contours trace_glyph_outlines(bool fit) {
    glyph_contours out;
    // One scan for all outlines: each is fitted against the marks made so
    // far, which are those trace_outline(n) would leave.
    OutlineScan scan;
    scan.begin();
    while (scan.next() != 0) {
        if (fit) fit_contour();
        const control_point* p = reinterpret_cast<const control_point*>(contours.work_contour);
        out.emplace_back(p, p + contours.work_len / 3);
    }
    return out;
}

std::vector<placed_contour> place_glyph(const glyph_contours& outlines, outline_place place) {
    std::vector<placed_contour> out;
    out.reserve(outlines.size());
    for (const std::vector<control_point>& c : outlines) out.push_back(place_contour(c, place));
    return out;
}
