/*
 * Keeps the glyph's inactive contours visible around the one being edited. A refresh works out
 * which contours belong on screen, erases the set kept from last time, draws the new set and then
 * puts the active contour back on top. A full redraw repaints background, thumbnails and side
 * panel first and ends in that same refresh.
 */
#include "core/glyph_view.h"

#include <cstring>
#include <vector>

#include "core/library_ops.h"
#include "input/mouse.h"
#include "model/glyph.h"
#include "model/model.h"
#include "model/work_room.h"
#include "render/background.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "ui/panel.h"

namespace {

// The contours drawn quietly now.
std::vector<GlyphContour> shown;

// Each contour passes through the scratch buffer, which has the lead-in's
// room on both sides.
void draw_quietly(const std::vector<GlyphContour>& set, int16_t mode) {
    for (const GlyphContour& c : set) {
        if (c.size() * 3 > size_t(GROWN_CONTOUR_BYTES)) continue;
        // A point takes three bytes, so 40 points need 120; the buffer has to grow before the
        // copy, or the copy would run past its room.
        if (c.size() * 3 > size_t(work_contour_capacity())) grow_work_contour();
        std::memcpy(contours.scratch_contour, c.data(), c.size() * 3);
        draw_contour_segments(
            {contours.scratch_contour, int16_t(c.size() * 3), work_contour_capacity()}, mode);
    }
}

}  // namespace

void refresh_glyph_view() {
    std::vector<GlyphContour> wanted;
    if (editing_glyph_contour()) {
        wanted = whole_glyph.contours;
        // traced_index counts from 1: with contour 3 active, element 2 drops out, as that one is
        // drawn from the work contour below.
        wanted.erase(wanted.begin() + (library.traced_index - 1));
    }
    if (wanted.empty() && shown.empty()) return;
    mouse_hide();
    // Erasing works from the remembered copies, since the model may have changed after they were
    // drawn.
    draw_quietly(shown, MODE_ERASE);
    draw_quietly(wanted, COLOUR_QUIET);
    shown = std::move(wanted);
    if (contours.work_len > 3) draw_contour(COLOUR_TRACED, 0, contours.work_len);
    if (contours.work_len > 0) draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    mouse_show();
}

void redraw_from_model() {
    mouse_hide();
    draw_background(1, 256, 256);
    draw_library_thumbnails(1);
    draw_side_panel();
    if (contours.work_len > 3) draw_contour(COLOUR_TRACED, 0, contours.work_len);
    if (contours.work_len > 0) draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    mouse_show();
    refresh_glyph_view();
}
