// The two open commands of the file menu. Both offer to save a changed
// library, bring a new image into glyph_bitmap and rebuild the library from
// its traced outlines; a cancelled or failed open shows the old contour again.
#include "core/open_commands.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/library_ops.h"
#include "core/unstored_edits.h"
#include "fit/library_rebuild.h"
#include "core/commands/save_command.h"
#include "render/background.h"
#include "core/commands/compose_open.h"
#include "core/commands/font_glyph_open.h"
#include "core/commands/matrix_open.h"
#include "core/commands/scan_browser.h"
#include "core/commands/ufo_glyph.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/glyph.h"
#include "model/model.h"
#include "pipeline/glyph_outlines.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "texts/texts.h"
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
        ask_yes_no(texts::ASK_SAVE_CHANGES, answer, 23, 17);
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
    if (contours.work_len > 3) draw_contour(COLOUR_TRACED, 0, contours.work_len);
    draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    put_pointer_on_active_point();
}

// 1 curve fitting, 2 none; only those two answers end the question, and Esc
// at its first asking means 2.
void ask_curve_question() {
    const char* const question = texts::ASK_FIT_KIND;
    interaction.fit_choice = 2;
    if (!ask_number(question, 23, 17, interaction.fit_choice, 2)) interaction.fit_choice = 2;
    while (interaction.fit_choice != 1 && interaction.fit_choice != 2)
        ask_number(question, 23, 17, interaction.fit_choice, 2);
}

// The whole glyph, traced again without the library's limits and fitted as
// the library was. It is the same scan from clear marks, so glyph_bitmap
// ends with the marks the rebuild left; the scan's diagnostics came once
// already, with the rebuild.
void trace_whole_glyph(bool fit) {
    set_chain_overflow_report([](long) {});
    std::vector<GlyphContour> outlines = trace_glyph_outlines(fit);
    set_chain_overflow_report(nullptr);
    finish_rebuild();
    set_glyph_contours(std::move(outlines));
}

// After the rebuild (each outline drawn into the thumbnail box as it came):
// the thumbnails of the new library and its first contour entered.
void show_rebuilt_library() {
    draw_library_thumbnails(1);
    enter_contour();
}

}  // namespace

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
    if (fit) open_prompt_box(texts::FITTING_WAIT, 23, 17, 7, 1);
    rebuild_library(fit, draw_thumbnail);
    trace_whole_glyph(fit);
    if (fit) close_prompt_box();
    show_rebuilt_library();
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
    rebuild_library(false, draw_thumbnail);
    trace_whole_glyph(false);
    show_rebuilt_library();
}

namespace {
// As the dot-matrix open, for a glyph made as a clean bitmap (an installed
// font's character, a composed one): read() puts it into glyph_bitmap and
// returns 1, and it is traced whole, without fitting.
void open_clean_bitmap(int16_t (*read)()) {
    offer_save();
    draw_library_thumbnails(0);
    draw_frame_box(1, 1, 510, 438, 0, 0, 0);
    if (read() != 1) {
        draw_background(1, 256, 256);
        redisplay_old_contour();
        return;
    }
    rebuild_library(false, draw_thumbnail);
    trace_whole_glyph(false);
    show_rebuilt_library();
}
}  // namespace

void open_font_glyph_command() { open_clean_bitmap(open_font_glyph); }

void open_ufo_glyph_command() {
    if (offer_save() == SaveAnswer::Cancelled) return;
    opened_ufo_glyph opened;
    if (read_ufo_glyph_asked(opened) != 1) {
        redisplay_old_contour();
        return;
    }
    std::memcpy(glyph.glyph_bitmap, opened.cells.data(), GLYPH_CELLS);
    draw_library_thumbnails(0);
    draw_frame_box(1, 1, 510, 438, 0, 0, 0);
    draw_background(1, 256, 256);
    rebuild_library(false, draw_thumbnail);
    if (opened.editor_contours) {
        // The glyph as it was saved; the library comes from its ink.
        finish_rebuild();
        set_glyph_contours(std::move(opened.contours));
    } else {
        trace_whole_glyph(false);
    }
    show_rebuilt_library();
}

void open_composed_command() { open_clean_bitmap(open_composed_glyph); }
