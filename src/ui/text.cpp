/*
 * Writes coloured text cell by cell and draws bevelled boxes and simple shapes through gfx.
 * put_lines splits its text into rows for put_text, which places each character and hands it to
 * put_char. The drawing functions set the gfx colour directly, so they finish by putting -1, which
 * is no colour number, into render_state.pen_colour.
 */
#include "ui/text.h"

#include "model/model.h"
#include "platform/surface.h"

namespace {
// One row of a '/'-separated text; a longer row is cut at this size.
constexpr int LINE_BUFFER_SIZE = 50;
}  // namespace

void put_char(uint8_t character, int16_t foreground, int16_t background) {
    // The background takes the high four bits: background 7 with foreground 4 gives 0x74.
    const uint8_t attribute = static_cast<uint8_t>((background << 4) | foreground);
    gfx::write_char(character, attribute);
}

void put_text(const char* text, int16_t column, int16_t row, int16_t background,
              int16_t foreground) {
    for (int i = 0; text[i] != 0; ++i) {
        gfx::set_text_position(row, column + i);
        put_char(static_cast<uint8_t>(text[i]), foreground, background);
    }
}

// "ab//cd" at row 5 writes rows 5 and 7, passes an empty row 6 and returns 8. A '/' at the very
// end adds no row, and an empty text returns the row it was given.
int16_t put_lines(const char* text, int16_t column, int16_t row, int16_t background,
                  int16_t foreground) {
    char line[LINE_BUFFER_SIZE];
    int i = 0;
    while (text[i] != 0) {
        int n = 0;
        while (text[i] != 0 && text[i] != '/') {
            // Bytes past the buffer's room are dropped rather than overrun it.
            if (n < LINE_BUFFER_SIZE - 1) line[n++] = text[i];
            ++i;
        }
        line[n] = 0;
        put_text(line, column, row, background, foreground);
        ++row;
        if (text[i] == '/') ++i;
    }
    return row;
}

void draw_frame_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill, int16_t light,
                    int16_t dark) {
    gfx::set_colour(fill);
    gfx::rectangle(gfx::RECT_FILL, x1, y1, x2, y2);
    gfx::set_colour(light);
    for (int k = 0; k < 3; ++k) gfx::rectangle(gfx::RECT_BORDER, x1 + k, y1 + k, x2 - k, y2 - k);
    gfx::set_colour(dark);
    // Goes over the bottom and right sides of the three light borders, so light stays on the top
    // and left only.
    for (int k = 0; k < 3; ++k) {
        gfx::move_to(x1 + k, y2 - k);
        gfx::line_to(x2 - k, y2 - k);
        gfx::line_to(x2 - k, y1 + k);
    }
    render_state.pen_colour = -1;
}

// Other shape codes draw nothing, but the colour is still changed.
void draw_shape(int16_t shape, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    gfx::set_colour(colour);
    if (shape == SHAPE_LINE) {
        gfx::move_to(x1, y1);
        gfx::line_to(x2, y2);
    } else if (shape == SHAPE_BOX) {
        gfx::rectangle(gfx::RECT_FILL, x1, y1, x2, y2);
    }
    render_state.pen_colour = -1;
}
