/*
 * Draws the side panel and keeps its changing fields up to date from the model. draw_side_panel
 * paints the boxes and fixed labels, then calls update_status, which writes the numbers and the
 * hint and ends with update_coordinates. The later updates repaint no boxes: numbers and blanks
 * have fixed widths, so new text covers the old.
 */
#include "ui/panel.h"

#include <algorithm>
#include <cstdio>

#include "input/mouse.h"
#include "model/model.h"
#include "platform/surface.h"
#include "texts/texts.h"
#include "ui/text.h"

namespace {

struct FrameBox {
    int16_t x1, y1, x2, y2, fill, light, dark;
};

// Drawn in this order, view coordinates with the work origin (0, 40).
constexpr FrameBox panel_background = {512, 128, 639, 439, 8, 0, 15};
// Dark and light are swapped against a raised box, as for the pressed button, so both boxes look
// sunken.
constexpr FrameBox hint_box = {524, 200, 630, 336, 7, 0, 15};
constexpr FrameBox numbers_box = {524, 352, 630, 430, 7, 0, 15};

// The restore button pressed (0, sunken) and normal (1, raised), with the
// colours of its label.
struct ButtonLook {
    FrameBox box;
    int16_t text_background, text_foreground;
};
// Both looks share one rectangle, and its edges are the limits hit_restore_button tests; move them
// together.
constexpr ButtonLook restore_button[2] = {
    {{526, 146, 616, 176, 7, 0, 15}, 7, 3},
    {{526, 146, 616, 176, 8, 15, 0}, 8, 4},
};
constexpr int16_t BUTTON_TEXT_COL = 70, BUTTON_TEXT_ROW = 13;

constexpr int16_t STATUS_COL = 67;
constexpr int16_t STATUS_ROW = 21;
constexpr int16_t COORDINATES_ROW = 19;
constexpr int16_t KIND_ROW = 20;
constexpr int16_t COUNT_ROW = 27;
constexpr int16_t NUMBER_ROW = 29;
constexpr int16_t BOX_TEXT_BACKGROUND = 7;
constexpr int16_t NUMBER_BACKGROUND = 15;

void draw_box(const FrameBox& b) {
    draw_frame_box(b.x1, b.y1, b.x2, b.y2, b.fill, b.light, b.dark);
}

void put_number(int value, int16_t row, int16_t foreground) {
    char text[16];
    // Eight cells, right-aligned: a 7 written after 120 also covers the old digits.
    std::snprintf(text, sizeof text, "%8d", value);
    put_text(text, STATUS_COL, row, NUMBER_BACKGROUND, foreground);
}

}  // namespace

void draw_side_panel() {
    // The background comes first because the other boxes lie on it.
    draw_box(panel_background);
    draw_box(restore_button[1].box);
    draw_box(hint_box);
    draw_box(numbers_box);
    gfx::set_colour(0);
    render_state.pen_colour = -1;

    put_text(texts::RESTORE_BUTTON, BUTTON_TEXT_COL, BUTTON_TEXT_ROW,
             restore_button[1].text_background, restore_button[1].text_foreground);
    put_lines(texts::PANEL_MOUSE_HINT, 67, 17, BOX_TEXT_BACKGROUND, 1);
    put_text(texts::POINT_COUNT_LABEL, 68, 26, BOX_TEXT_BACKGROUND, 4);
    put_text(texts::CONTOUR_NUMBER_LABEL, 68, 28, BOX_TEXT_BACKGROUND, 4);
    put_text(texts::COORDINATES_LABEL, STATUS_COL, COORDINATES_ROW, BOX_TEXT_BACKGROUND, 4);
    update_status();
}

// The active point's grid x and y beside the label, its segment kind on the
// line below; blank without a point.
void update_coordinates() {
    // cur_point is the offset of a point's first entry, and a point takes three. With work_len 12
    // the last offset accepted is 9, as 9 + 2 is below 12.
    if (contours.work_len <= 0 || contours.cur_point < 0 ||
        contours.cur_point + 2 >= contours.work_len) {
        put_text("       ", STATUS_COL + 5, COORDINATES_ROW, BOX_TEXT_BACKGROUND, 4);
        put_text("        ", STATUS_COL + 4, KIND_ROW, BOX_TEXT_BACKGROUND, 4);
        return;
    }
    char text[16];
    // The limits keep each number within three characters, so the field is seven cells wide, as
    // its blank is: 5 and 120 give "  5,120".
    std::snprintf(text, sizeof text, "%3d,%3d", std::clamp<int>(contours.cur_x, -99, 999),
                  std::clamp<int>(contours.cur_y, -99, 999));
    put_text(text, STATUS_COL + 5, COORDINATES_ROW, NUMBER_BACKGROUND, 4);
    put_text(texts::SEGMENT_KIND_NAMES[contours.work_contour[contours.cur_point] & SEG_KIND_MASK],
             STATUS_COL + 4, KIND_ROW, NUMBER_BACKGROUND, 4);
}

// Twelve cells from the label's column cover the label and the seven cells of the coordinates, and
// on the next row the kind.
void clear_coordinates() {
    put_text("            ", STATUS_COL, COORDINATES_ROW, BOX_TEXT_BACKGROUND, 4);
    put_text("            ", STATUS_COL, KIND_ROW, BOX_TEXT_BACKGROUND, 4);
}

void update_status() {
    put_number(contours.work_len / 3, COUNT_ROW, 4);
    // The foreground tells the two numberings apart: 4 for a library contour, 5 for a traced one.
    if (library.contour_source == SRC_LIBRARY)
        put_number(library.lib_index, NUMBER_ROW, 4);
    else
        put_number(library.traced_index, NUMBER_ROW, 5);

    const int16_t f = interaction.edit_function;
    // Functions 1 to 6 have their own hint; any other value shows hint 0.
    const char* text = (f >= 1 && f <= 6) ? texts::STATUS_HINTS[f] : texts::STATUS_HINTS[0];
    put_lines(text, STATUS_COL, STATUS_ROW, BOX_TEXT_BACKGROUND, 1);
    update_coordinates();
}

void draw_restore_button(int16_t state) {
    // Any state but 0 and 1 is ignored, since it indexes the two looks.
    if (state != 0 && state != 1) return;
    const ButtonLook& look = restore_button[state];
    mouse_hide();
    draw_box(look.box);
    put_text(texts::RESTORE_BUTTON, BUTTON_TEXT_COL, BUTTON_TEXT_ROW, look.text_background,
             look.text_foreground);
    mouse_show();
}
