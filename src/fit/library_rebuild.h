// Rebuilding the stroke library from the outlines traced in glyph_bitmap:
// the scan, fit and store loop, without any drawing.
#pragma once

// Traces every outline of glyph_bitmap into the library slots 1.. (fitting
// each first when fit is set). each_outline, when given, is called once per
// outline with it in the work contour, after it was stored or refused.
void rebuild_library(bool fit, void (*each_outline)() = nullptr);

// After rebuild_library: the counts, and the first library contour loaded
// into the work contour (an empty work contour when nothing was stored).
void finish_rebuild();
