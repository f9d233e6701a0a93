/*
 * Copies each piece of model state out and back by plain assignment. The contour pointers are
 * copied as addresses into the taking thread's buffers, so a snapshot has to be restored on the
 * thread that took it.
 */
#include "model/model_snapshot.h"

void take_model_snapshot(ModelSnapshot& into) {
    into.whole_glyph = whole_glyph;
    into.contours = contours;
    into.library = library;
    into.glyph = glyph;
    into.interaction = interaction;
    into.render_state = render_state;
    into.menu_state = menu_state;
    into.scan_corners = scan_corners;
    into.loaded_contour = loaded_contour;
}

void restore_model_snapshot(const ModelSnapshot& from) {
    whole_glyph = from.whole_glyph;
    contours = from.contours;
    library = from.library;
    glyph = from.glyph;
    interaction = from.interaction;
    render_state = from.render_state;
    menu_state = from.menu_state;
    scan_corners = from.scan_corners;
    loaded_contour = from.loaded_contour;
}
