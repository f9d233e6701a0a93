/*
 * Prints the model as text, one named line after another, with contours and library slots written
 * as lists of points. Values go out raw, but the counts that steer the point loops are limited
 * first, so a dump of a damaged state still ends and shows the odd number. The last lines are
 * tallied from the glyph's cells or asked from the mouse driver and the console.
 */
#include "core/state_dump.h"

#include "model/model.h"
#include "model/work_room.h"
#include "platform/console.h"
#include "platform/mouse_driver.h"

namespace {

// Completes a line whose label the caller has already printed; a count of 0 adds just the line
// end.
void points(FILE* out, const uint8_t* p, int count) {
    for (int i = 0; i < count; ++i)
        std::fprintf(out, " %d,%d,%d", p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    std::fputc('\n', out);
}

// Points of a contour length in bytes, kept inside the buffer room.
int points_in(int16_t len) {
    if (len <= 0) return 0;
    int n = len / 3;
    // A contour may show up to two points more than the current capacity. The capacity is asked on
    // each call because the work buffer can grow.
    const int room = work_contour_capacity() / 3 + 2;
    // Leftover bytes of a partial point are dropped by the division: a length of 7 gives two
    // points.
    return n > room ? room : n;
}

}  // namespace

void write_state_dump(FILE* out) {
    const ContourStore& c = contours;
    std::fprintf(out, "work_len: %d\n", c.work_len);
    std::fprintf(out, "cur_point: %d\n", c.cur_point);
    std::fprintf(out, "cur_x: %d\n", c.cur_x);
    std::fprintf(out, "cur_y: %d\n", c.cur_y);
    std::fprintf(out, "work:");
    points(out, c.work_contour, points_in(c.work_len));
    std::fprintf(out, "undo_len: %d\n", c.undo_len);
    std::fprintf(out, "undo:");
    points(out, c.undo_contour, points_in(c.undo_len));

    const StrokeLibrary& l = library;
    std::fprintf(out, "lib_count: %d\n", l.lib_count);
    std::fprintf(out, "lib_index: %d\n", l.lib_index);
    std::fprintf(out, "lib_modified: %d\n", l.lib_modified);
    std::fprintf(out, "traced_count: %d\n", l.traced_count);
    std::fprintf(out, "traced_index: %d\n", l.traced_index);
    std::fprintf(out, "contour_source: %d\n", l.contour_source);
    for (int n = 1; n <= LIBRARY_SLOTS; ++n) {
        // Slot numbers start at 1 here, as library_slot is called with them.
        const uint8_t* slot = library_slot(n);
        // The label shows the stored count byte itself while the list stops at SLOT_POINTS, so a
        // count of 255 is printed as 255 without reading beyond the slot.
        int count = slot[0] > SLOT_POINTS ? SLOT_POINTS : slot[0];
        std::fprintf(out, "slot %d %d:", n, slot[0]);
        points(out, slot + 1, count);
    }

    const Interaction& i = interaction;
    std::fprintf(out, "edit_function: %d\n", i.edit_function);
    std::fprintf(out, "input_focus: %d\n", i.input_focus);
    std::fprintf(out, "active_menu: %d\n", i.active_menu);
    std::fprintf(out, "remembered: %d %d %d %d\n", menu_state.remembered_item[0],
                 menu_state.remembered_item[1], menu_state.remembered_item[2],
                 menu_state.remembered_item[3]);
    std::fprintf(out, "show_background: %d\n", i.show_background);
    std::fprintf(out, "fit_choice: %d\n", i.fit_choice);
    std::fprintf(out, "font_choice: %d\n", i.font_choice);
    std::fprintf(out, "corners:");
    for (int k = 0; k < 4; ++k)
        std::fprintf(out, " %d,%d", scan_corners.corner_x[k], scan_corners.corner_y[k]);
    std::fputc('\n', out);

    long ink = 0, traced = 0;
    for (uint8_t cell : glyph.glyph_bitmap) {
        // Ink is tested as a bit, whatever else the cell holds, while traced needs the exact value
        // CELL_TRACED.
        if (cell & CELL_INK) ++ink;
        if (cell == CELL_TRACED) ++traced;
    }
    std::fprintf(out, "glyph_ink: %ld\n", ink);
    std::fprintf(out, "glyph_traced: %ld\n", traced);
    std::fprintf(out, "mouse_present: %d\n", i.mouse_present);
    std::fprintf(out, "pointer_shown: %d\n", mouse_pointer_shown() ? 1 : 0);
    std::fprintf(out, "bells: %ld\n", console_bell_count());
}
