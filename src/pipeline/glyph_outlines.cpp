#include "pipeline/glyph_outlines.h"

#include "fit/outline_fits.h"

glyph_contours trace_glyph_outlines(bool fit) {
    glyph_contours out;
    // One scan for all outlines: each is fitted against the marks its step
    // had made, which are those trace_outline(n) would leave.
    for (const FittedOutline& o : trace_and_fit_outlines(fit, FIT_THREADS_AUTO)) {
        const control_point* p = reinterpret_cast<const control_point*>(o.points());
        out.emplace_back(p, p + o.len / 3);
    }
    return out;
}

std::vector<placed_contour> place_glyph(const glyph_contours& outlines, outline_place place) {
    std::vector<placed_contour> out;
    out.reserve(outlines.size());
    for (const std::vector<control_point>& c : outlines) out.push_back(place_contour(c, place));
    return out;
}
