// Loading a contour from the library or the traced set, the thumbnail box and
// entering a freshly loaded contour for editing.
#include "core/library_ops.h"

#include <cstring>

#include "input/mouse.h"
#include "model/contour_edits.h"
#include "model/glyph.h"
#include "model/model.h"
#include "platform/surface.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "texts/texts.h"
#include "ui/dialog.h"
#include "ui/panel.h"

int16_t load_contour(int16_t n) {
    if (n < 1) {
        error_box(texts::NO_CONTOUR);
        library.contour_source = SRC_LIBRARY;
        return 0;
    }
    if (library.contour_source == SRC_LIBRARY) {
        copy_slot_into_work(n);
    } else if (library.contour_source == SRC_TRACED) {
        // The glyph's contour as it stands, edits made on earlier visits kept.
        if (!load_glyph_contour(n)) {
            error_box(texts::NO_CONTOUR);
            library.contour_source = SRC_LIBRARY;
            return 0;
        }
    }
    remember_work_contour();
    return contours.work_len;
}

void draw_library_thumbnails(int16_t show) {
    gfx::set_colour(0);
    gfx::rectangle(gfx::RECT_FILL, 512, 0, 639, 127);
    gfx::set_colour(7);
    gfx::rectangle(gfx::RECT_BORDER, 512, 0, 639, 127);
    render_state.pen_colour = -1;  // the pen was set behind the sinks' back
    if (show == 0) return;

    // Each slot passes through the work contour to be drawn; the work
    // contour waits in the scratch buffer meanwhile.
    const int16_t saved_len = contours.work_len;
    std::memcpy(contours.scratch_contour, contours.work_contour, saved_len);
    for (int16_t i = 1; i <= library.lib_count; ++i) {
        const uint8_t* slot = library_slot(i);
        contours.work_len = static_cast<int16_t>(3 * slot[0]);
        std::memcpy(contours.work_contour, slot + 1, contours.work_len);
        draw_thumbnail();
    }
    contours.work_len = saved_len;
    std::memcpy(contours.work_contour, contours.scratch_contour, saved_len);
}

void draw_thumbnail() { draw_contour(MODE_THUMBNAIL, 0, contours.work_len); }

void enter_contour() {
    draw_side_panel();
    if (contours.work_len <= 0) return;

    take_undo_copy();
    contours.cur_point = 0;
    contours.cur_x = contours.work_contour[1];
    contours.cur_y = contours.work_contour[2];
    // A one-point contour has no segment to draw and shows no mark here.
    if (contours.work_len > 3) {
        draw_contour(COLOUR_TRACED, 0, contours.work_len);
        draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    }
    put_pointer_on_active_point();
}
