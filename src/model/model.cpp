/*
 * Defines the editor's global state and gives it its start values. set_start_values runs once
 * during static initialisation and again from reset_model, which zeroes the plain structs first.
 * loaded_contour serves as the reference copy against which unstored edits are found by comparing
 * bytes.
 */
#include "model/model.h"

#include <cstring>

// Every thread has its own store, and static initialisation fills only that of the thread running
// it. In another thread the contour pointers start null until reset_model or a copied store sets
// them.
constinit thread_local ContourStore contours{};
StrokeLibrary library;
GlyphImage glyph;
Interaction interaction;
constinit thread_local RenderState render_state{};
MenuState menu_state;
ScanCorners scan_corners;
LoadedContour loaded_contour;
WholeGlyph whole_glyph;

const control_point default_contour[8] = {
    {3, 64, 96},   {3, 64, 160}, {3, 96, 192}, {3, 160, 192},
    {3, 192, 160}, {3, 192, 96}, {3, 160, 64}, {3, 96, 64},
};

namespace {
// What reset_model sets beside zeros.
void set_start_values() {
    // The pointers start behind the lead-in, so the 6 bytes before the first point still belong to
    // the buffer.
    contours.work_contour = contours.buffer_a + CONTOUR_LEAD_IN;
    contours.undo_contour = contours.buffer_b + CONTOUR_LEAD_IN;
    contours.scratch_contour = contours.buffer_c + CONTOUR_LEAD_IN;
    std::memcpy(contours.work_contour, default_contour, sizeof default_contour);
    // Eight points of 3 bytes each.
    contours.work_len = 24;
    std::memcpy(loaded_contour.bytes, default_contour, sizeof default_contour);
    loaded_contour.len = 24;

    library.lib_count = 1;
    library.lib_index = 1;
    library.contour_source = SRC_LIBRARY;

    // This struct holds vectors, so it is cleared here and must not be zeroed with memset like the
    // others.
    whole_glyph.contours.clear();

    interaction = Interaction{};
    interaction.show_background = 1;
    interaction.input_focus = FOCUS_WORK;
    interaction.fit_choice = 2;
    interaction.font_choice = 1;

    render_state.pen_colour = -1;
    render_state.fit_cost = 0;

    menu_state = MenuState{};
    menu_state.edit_title_variant = -1;

    static const int16_t start_x[4] = {49, 56, 607, 604};
    static const int16_t start_y[4] = {26, 608, 603, 18};
    for (int i = 0; i < 4; ++i) {
        scan_corners.corner_x[i] = start_x[i];
        scan_corners.corner_y[i] = start_y[i];
    }
}
}  // namespace

void reset_model() {
    // This nulls the contour pointers too, so set_start_values has to follow; it points them at
    // the fixed buffers again, even after they had grown.
    std::memset(&contours, 0, sizeof contours);
    std::memset(&loaded_contour, 0, sizeof loaded_contour);
    std::memset(&library, 0, sizeof library);
    std::memset(&glyph, 0, sizeof glyph);
    set_start_values();
}

void take_undo_copy() {
    // work_len must not be negative here, as it converts to a huge size.
    std::memcpy(contours.undo_contour, contours.work_contour, contours.work_len);
    contours.undo_len = contours.work_len;
}

namespace {
// The state is valid from the first instruction on, as static data would be.
// The arrays reset_model clears start zeroed in static storage already, so
// a process's start writes none of their pages (a tool run touches the
// glyph and little else).
struct InitialState {
    // Defined below the globals it writes, since objects in one source file are initialised in
    // order of definition.
    InitialState() { set_start_values(); }
} initial_state;
}  // namespace

void remember_work_contour() {
    const int16_t len = contours.work_len > 0 ? contours.work_len : 0;
    std::memcpy(loaded_contour.bytes, contours.work_contour, size_t(len));
    loaded_contour.len = len;
}

bool work_contour_unstored() {
    if (contours.work_len <= 0) return false;
    // Lengths are compared first, so memcmp sees only contours of equal length.
    return contours.work_len != loaded_contour.len ||
           std::memcmp(loaded_contour.bytes, contours.work_contour, size_t(contours.work_len)) != 0;
}
