/*
 * Carries out the commands that walk, store, add and delete contours, both those of the library
 * and those of the glyph itself. They share the work contour, which is what the screen shows, and
 * the library's counts, indexes and contour_source, which say where that contour belongs. A
 * command that replaces the shown contour erases it first, then changes the data, then draws or
 * enters the new one. Library slots are numbered from 1, and index 0 stands for an empty library.
 */
#include "core/contour_commands.h"

#include "core/library_ops.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/contour_edits.h"
#include "model/glyph.h"
#include "model/library_store.h"
#include "model/model.h"
#include "platform/keyboard.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "texts/texts.h"
#include "ui/dialog.h"

namespace {

// Erases by drawing over what contours holds at this moment, so it has to run before the work
// contour, its length or the cursor position changes.
void erase_shown_contour() {
    draw_cursor_mark(contours.cur_x, contours.cur_y, 0);
    draw_contour(MODE_ERASE, 0, contours.work_len);
}

// One step through a set of count contours numbered 1..count, wrapping at
// both ends; an empty set leaves the index 0.
void step_index(int16_t& index, int16_t count, bool forward) {
    // With a count of 3, forward from 3 reaches 4 and wraps to 1, and backward from 1 reaches 0
    // and wraps to 3. With a count of 0, backward gives -1 and is set back to 0.
    if (forward) {
        if (count < 1) {
            index = count;
        } else if (++index > count) {
            index = 1;
        }
    } else if (--index < 1) {
        index = count;
    }
}

void walk_contours(bool forward) {
    if (contours.work_len != 0) erase_shown_contour();
    // Shift or a pending restore walks the traced contours, otherwise the library is walked. The
    // flag is cleared at the end, so it steers a single step.
    if (shift_held() || interaction.restore_pending == 1) {
        // An edit of the glyph's contour stays in the glyph.
        keep_work_contour_in_glyph();
        library.contour_source = SRC_TRACED;
        step_index(library.traced_index, library.traced_count, forward);
        load_contour(library.traced_index);
    } else {
        library.contour_source = SRC_LIBRARY;
        step_index(library.lib_index, library.lib_count, forward);
        load_contour(library.lib_index);
    }
    enter_contour();
    interaction.restore_pending = 0;
}

struct StoreReport {
    int16_t result;
    const char* text;
    bool is_error;
};

constexpr StoreReport store_reports[] = {
    {STORE_OK, texts::CONTOUR_STORED, false},
    {STORE_TOO_LONG, texts::CONTOUR_TOO_LONG, true},
    {STORE_FULL, texts::LIBRARY_FULL, true},
    {STORE_EMPTY, texts::CONTOUR_EMPTY, true},
};

}  // namespace

void next_contour_command() { walk_contours(true); }
void previous_contour_command() { walk_contours(false); }

void store_contour_command() {
    int16_t r;
    // A contour that came from a library slot is stored back into that slot, and the count stays
    // as it is.
    if (library.contour_source == SRC_LIBRARY && library.lib_index >= 1) {
        r = store_contour();
    } else {
        // A traced outline, or a contour shown while the library is empty
        // (lib_index 0): it goes into a new slot behind the last.
        ++library.lib_count;
        library.lib_index = library.lib_count;
        r = store_contour();
        // Undoes the new slot after a refusal: with 3 contours, count and index went to 4 and both
        // return to 3. contour_source changes only on success, so a refused traced outline still
        // counts as traced.
        if (r != STORE_OK) {
            --library.lib_count;
            library.lib_index = library.lib_count;
        } else {
            library.contour_source = SRC_LIBRARY;
            if (contours.work_len > 3) draw_contour(COLOUR_TRACED, 0, contours.work_len);
            draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
        }
    }
    // Looks the result up by value, so the order of the table is free; a result without a row
    // shows no box.
    for (const StoreReport& report : store_reports) {
        if (report.result != r) continue;
        if (report.is_error) {
            error_box(report.text);
        } else {
            info_box(report.text);
        }
    }
    if (r == STORE_OK) draw_library_thumbnails(1);
}

void delete_contour_command() {
    if (library.contour_source != SRC_LIBRARY) return;
    if (library.lib_count < 1) {
        error_box(texts::LIBRARY_EMPTY);
        return;
    }
    uint8_t answer = 0;
    ask_yes_no(texts::CONFIRM_DELETE, answer, 23, 17);
    // Only N and Esc keep the contour; every other answer deletes it.
    if (answer == 'n' || answer == 'N' || answer == KEY_ESC) return;

    erase_shown_contour();
    // Runs while lib_index and lib_count still describe the old library; they are lowered
    // afterwards. Deleting contour 2 of 5 leaves 4 and moves the index to 4.
    remove_library_slot();
    --library.lib_count;
    library.lib_index = library.lib_count;
    info_box(texts::CONTOUR_DELETED);
    // The last contour of the library is shown next, if any is left.
    if (library.lib_index >= 1) {
        load_contour(library.lib_index);
    } else {
        clear_work_contour();
    }
    enter_contour();
    draw_library_thumbnails(1);
}

void add_contour_command() {
    if (library.lib_count >= LIBRARY_SLOTS) {
        error_box(texts::LIBRARY_FULL);
        return;
    }
    if (contours.work_len != 0) erase_shown_contour();
    // The one-point contour has to be in the work contour before store_contour is called for the
    // new slot.
    start_one_point_contour(10, 10);
    put_pointer_on_active_point();

    ++library.lib_count;
    library.lib_index = library.lib_count;
    store_contour();  // slot 8 is refused and stays empty

    draw_cursor_mark(10, 10, COLOUR_CURSOR);
    draw_library_thumbnails(1);
    library.contour_source = SRC_LIBRARY;
}

void add_glyph_contour_command() {
    if (contours.work_len != 0) erase_shown_contour();
    // enter_contour follows on failure too, because the shown contour has already been erased.
    if (!add_glyph_contour(10, 10)) error_box(texts::LIBRARY_FULL);
    enter_contour();
}

void delete_glyph_contour_command() {
    // Does nothing, without a box, unless a contour of the glyph is being edited; library contours
    // have their own delete command.
    if (!editing_glyph_contour()) return;
    uint8_t answer = 0;
    ask_yes_no(texts::CONFIRM_DELETE, answer, 23, 17);
    if (answer == 'n' || answer == 'N' || answer == KEY_ESC) return;
    erase_shown_contour();
    delete_glyph_contour();
    info_box(texts::CONTOUR_DELETED);
    enter_contour();
}
