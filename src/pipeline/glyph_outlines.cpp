#include "pipeline/glyph_outlines.h"

#include "fit/outline_fits.h"

glyph_contours trace_glyph_outlines(bool fit, int* left_out) {
    // One scan for all outlines, each traced to its close: each is fitted
    // against the marks its step had made, which are those
    // trace_outline(n) would leave.
    return trace_and_fit_whole_outlines(fit, FIT_THREADS_AUTO, left_out);
}

std::vector<placed_contour> place_glyph(const glyph_contours& outlines, outline_place place) {
    std::vector<placed_contour> out;
    out.reserve(outlines.size());
    for (const std::vector<control_point>& c : outlines) out.push_back(place_contour(c, place));
    return out;
}
