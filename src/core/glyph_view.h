// The glyph's other contours in the work area: drawn quietly beneath the
// active contour while it is one of the glyph's, taken away when it is not.
#pragma once

// Brings the work area in line with the model: the quiet contours shown
// last are erased and those of now drawn, then the active contour and its
// cursor mark on top. Does nothing while no contour of the glyph is active
// and none is shown.
void refresh_glyph_view();

// The whole work area, the thumbnails and the side panel drawn afresh from
// the model (after an undo or redo put another state in place).
void redraw_from_model();
