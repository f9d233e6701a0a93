// A copy of the whole model of the calling thread, to put a process back in
// the state it had when the copy was taken: a worker that handles many inputs
// one after the other starts each from the state it started the first from.
// A new piece of model state belongs here too.
#pragma once

#include "model/model.h"

struct ModelSnapshot {
    WholeGlyph whole_glyph;
    ContourStore contours;
    StrokeLibrary library;
    GlyphImage glyph;
    Interaction interaction;
    RenderState render_state;
    MenuState menu_state;
    ScanCorners scan_corners;
    LoadedContour loaded_contour;
};

void take_model_snapshot(ModelSnapshot& into);
void restore_model_snapshot(const ModelSnapshot& from);
