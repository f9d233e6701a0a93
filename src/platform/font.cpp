/*
 * Finds glyph rows in tables compiled into the program, so the returned pointers refer to static
 * storage that callers must not free.
 */
#include "platform/font.h"

#include "platform/font_data.h"

namespace gfx {

const uint8_t* narrow_glyph(uint8_t character) {
    static const uint8_t blank[16] = {};
    return character < 0x80 ? font_data::narrow[character] : blank;
}

const uint16_t* wide_glyph(uint8_t lead, uint8_t trail) {
    if (lead < font_data::LEAD_FIRST || lead > font_data::LEAD_LAST) return nullptr;
    if (trail < font_data::TRAIL_FIRST || trail > font_data::TRAIL_LAST) return nullptr;
    // Each lead byte owns 94 entries: B0 A1 gives 15 * 94 + 0 = 1410.
    int index =
        (lead - font_data::LEAD_FIRST) * font_data::TRAILS + (trail - font_data::TRAIL_FIRST);
    return font_data::wide_valid[index] ? font_data::wide[index] : nullptr;
}

}  // namespace gfx
