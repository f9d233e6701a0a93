// The glyph's ink under the work area: one dot per ink cell, on the view
// row of its grid row.
#include "render/background.h"
#include "model/model.h"
#include "platform/surface.h"

void draw_background(int16_t mask, int16_t columns, int16_t rows) {
    gfx::set_colour(0);
    gfx::rectangle(gfx::RECT_FILL, 0, 0, 511, 511);
    gfx::set_colour(interaction.show_background ? 7 : 0);
    for (int y = 0; y < rows; ++y) {
        const int view_row = int(int32_t(y) * 440 / 256);
        for (int x = 0; x < columns; ++x)
            if (glyph.glyph_bitmap[x * 256 + y] & mask) gfx::set_pixel(2 * x, view_row);
    }
    gfx::set_colour(7);
    gfx::rectangle(gfx::RECT_BORDER, 0, 0, 511, 439);
    // The pixel sinks skip setting a pen they believe is current.
    if (render_state.pen_colour >= 0 && render_state.pen_colour <= 15)
        gfx::set_colour(render_state.pen_colour);
}
