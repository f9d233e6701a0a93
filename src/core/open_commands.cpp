// The two open commands of the file menu. Both offer to save a changed
// library, bring a new image into glyph_bitmap and rebuild the library from
// its traced outlines; a cancelled or failed open shows the old contour again.
#include "core/open_commands.h"

#include <cstring>

#include "core/library_ops.h"
#include "core/model.h"
#include "core/point_edits.h"
#include "core/unstored_edits.h"
#include "fit/fit.h"
#include "fontfile/fontfile.h"
#include "image/matrix.h"
#include "image/scan.h"
#include "render/contour.h"
#include "render/raster.h"
#include "trace/trace.h"
#include "ui/dialog.h"
#include "ui/text.h"

namespace {

enum class SaveAnswer { Saved, Declined, Cancelled };

// Offers to save a changed, non-empty library or unstored edits of the work
// contour. Saved: the save returned 1.
SaveAnswer offer_save() {
    if (!edits_to_save()) return SaveAnswer::Declined;
    for (;;) {
        uint8_t answer = 0;
        ask_yes_no("编辑内容已改!/是否存储(yY;nN):", answer, 23, 17);
        if (answer == 'y' || answer == 'Y') {
            // A refused store has shown its message: the question comes again.
            if (!store_unstored_edits()) continue;
            return save_to_font_file() ? SaveAnswer::Saved : SaveAnswer::Cancelled;
        }
        if (answer == KEY_ESC) return SaveAnswer::Cancelled;
        return SaveAnswer::Declined;
    }
}

void redisplay_old_contour() {
    if (contours.work_len == 0) return;
    draw_library_thumbnails(1);
    if (contours.work_len > 3) draw_contour(2, 0, contours.work_len);
    draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    put_pointer_on_active_point();
}

// 1 curve fitting, 2 none; only those two answers end the question, and Esc
// at its first asking means 2.
void ask_curve_question() {
    static const char* const question = "请选择类型: /1. 曲线 2. 直线?";
    interaction.fit_choice = 2;
    if (!ask_number(question, 23, 17, interaction.fit_choice, 2)) interaction.fit_choice = 2;
    while (interaction.fit_choice != 1 && interaction.fit_choice != 2)
        ask_number(question, 23, 17, interaction.fit_choice, 2);
}

}  // namespace

void rebuild_library(bool fit) {
    library.traced_index = 0;
    library.lib_index = 1;
    // One scan yields outline 0, 1, ... with the marks trace_outline(n)
    // would leave, so each is fitted and stored as it comes.
    static OutlineScan scan;
    scan.begin();
    scan.next();
    while (contours.work_len != 0) {
        if (fit) fit_contour();
        // An outline too long for a slot is skipped and the next one takes
        // the slot; after seven every store is refused but tracing goes on.
        if (store_contour() == STORE_OK) ++library.lib_index;
        draw_thumbnail();
        ++library.traced_index;
        scan.next();
    }
}

void finish_rebuild() {
    library.traced_count = library.traced_index;
    library.lib_count = int16_t(library.lib_index - 1);
    draw_library_thumbnails(1);
    library.contour_source = SRC_LIBRARY;
    library.traced_index = 1;
    if (library.lib_count >= 1) {
        library.lib_index = 1;
        load_contour(1);
    } else {
        // Nothing was stored: slot 1 holds only bytes of earlier use, so the
        // work contour and the library are empty.
        library.lib_index = 0;
        contours.work_len = 0;
        std::memset(contours.work_contour, 0, CONTOUR_ROOM);
    }
    enter_contour();
}

void open_image_command() {
    if (offer_save() == SaveAnswer::Cancelled) return;
    draw_library_thumbnails(0);
    const int16_t r = open_image_file();
    draw_frame_box(1, 1, 511, 438, 0, 0, 0);
    draw_background(1, 256, 256);
    // A browse left with q or Esc returns 1 as well: the library is then
    // rebuilt from the unchanged bitmap.
    if (r != 1) {
        redisplay_old_contour();
        return;
    }
    ask_curve_question();
    const bool fit = interaction.fit_choice == 1;
    if (fit) open_prompt_box("正在进行自动曲线化!/    请等候! ", 23, 17, 7, 1);
    rebuild_library(fit);
    if (fit) close_prompt_box();
    finish_rebuild();
}

void open_matrix_command() {
    // The open goes on whatever the answer or the save's result.
    offer_save();
    draw_library_thumbnails(0);
    draw_frame_box(1, 1, 510, 438, 0, 0, 0);
    const int16_t r = open_matrix_file();
    if (r == 0) draw_background(1, 256, 256);
    if (r != 1) {
        redisplay_old_contour();
        return;
    }
    rebuild_library(false);
    finish_rebuild();
}
