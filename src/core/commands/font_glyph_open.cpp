/*
 * Renders one character of a font into the shared glyph bitmap. The font and code point come
 * either from a request left by set_startup_font_glyph, which is used once, or from two questions
 * whose answers are checked here. Both ways then share the same opening and rendering steps, and
 * the bitmap is replaced only after rendering has succeeded.
 */
#include "core/commands/font_glyph_open.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "fontfile/export_glif.h"
#include "fontsource/font_glyph.h"
#include "fontsource/installed_font.h"
#include "model/model.h"
#include "platform/files.h"
#include "render/background.h"
#include "texts/texts.h"
#include "ui/dialog.h"

namespace {

struct startup_glyph {
    std::string font;
    uint32_t code_point = 0;
    bool pending = false;
};

startup_glyph& startup() {
    static startup_glyph s;
    return s;
}

// What the character question takes: U+XXXX (u+ as well, as the field has
// no shift needed for it), bare hexadecimal digits, or one character.
std::optional<uint32_t> typed_character(std::string text) {
    if (text.size() > 2 && text[0] == 'u' && text[1] == '+') text[0] = 'U';
    // A single digit or letter stays a character: "7" means the digit itself, while "4E" becomes
    // "U+4E". Text that already has its prefix is not all hexadecimal, because of the U and the
    // plus, so it gets no second one.
    if (text.size() >= 2) {
        bool hex = true;
        for (char c : text) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (hex) text = "U+" + text;
    }
    return parse_character(text);
}

}  // namespace

void set_startup_font_glyph(const std::string& font, uint32_t code_point) {
    startup() = {font, code_point, true};
}

bool startup_font_glyph_pending() { return startup().pending; }

int16_t open_font_glyph() {
    std::string font;
    uint32_t code_point = 0;
    if (startup().pending) {
        // Cleared before the glyph is tried, so a start-up glyph that fails is not tried again and
        // the next call asks.
        startup().pending = false;
        font = startup().font;
        code_point = startup().code_point;
    } else {
        static char family[80];
        static char character[16];
        std::memset(family, 0, sizeof family);
        std::memset(character, 0, sizeof character);
        if (!ask_text(texts::ASK_FONT_FAMILY, family, 23, 17, 18, 70)) return 0;
        if (!ask_text(texts::ASK_FONT_CHARACTER, character, 23, 17, 18, 10)) return 0;
        std::optional<uint32_t> cp = typed_character(character);
        font = family;
        // A font file is named as the editor names files, through the drives.
        if (cp && names_font_file(font)) {
            // A path that cannot be translated empties cp, which leads to the same error box as a
            // bad character. The start-up font skips this step, being a host path already.
            std::string host;
            if (dos_to_host_path(family, host))
                font = host;
            else
                cp.reset();
        }
        if (!cp || font.empty()) {
            info_box(texts::BAD_FILE);
            return 0;
        }
        code_point = *cp;
    }

    std::string reason;
    std::unique_ptr<installed_font> face = installed_font::open(font, reason);
    std::vector<uint8_t> cells(GLYPH_CELLS);
    // face is null when the font did not open, so it is tested before it is dereferenced.
    if (!face || !render_onto_grid(*face, code_point, DEFAULT_BASELINE_ROW, cells.data(), reason)) {
        info_box(texts::BAD_FILE);
        return 0;
    }
    std::memcpy(glyph.glyph_bitmap, cells.data(), cells.size());
    draw_background(1, 256, 256);
    return 1;
}
