/*
 * Builds a glyph bitmap from a typed description and a font name. open_composed_glyph asks both
 * questions, has typed_description turn the code points into UTF-8, then passes the parsed
 * description and the font to compose_with_font. The result is built in a scratch buffer and
 * copied into the shared glyph only once every step has succeeded; one error box answers for every
 * failure.
 */
#include "core/commands/compose_open.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "compose/font_parts.h"
#include "compose/ids.h"
#include "fontfile/export_glif.h"
#include "fontsource/installed_font.h"
#include "model/model.h"
#include "platform/files.h"
#include "render/background.h"
#include "texts/texts.h"
#include "ui/dialog.h"

std::optional<std::string> typed_description(const std::string& text) {
    std::string out;
    size_t i = 0;
    bool any = false;
    // Each pass skips one separator or reads one code, so "U+738B,83B9" gives 738B, then 83B9
    // after the comma. One bad code rejects the whole text.
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == ',') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && (text[i] == 'U' || text[i] == 'u') && text[i + 1] == '+') i += 2;
        size_t j = i;
        uint32_t c = 0;
        // Six digits at most keep c below 2^24, so it cannot overflow; a seventh digit ends the
        // loop and is refused below because it is no separator.
        while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j])) && j - i < 6) {
            c = c * 16 +
                uint32_t(std::isdigit(static_cast<unsigned char>(text[j]))
                             ? text[j] - '0'
                             : std::tolower(static_cast<unsigned char>(text[j])) - 'a' + 10);
            ++j;
        }
        if (j == i || c > 0x10FFFF || (j < text.size() && text[j] != ' ' && text[j] != ','))
            return std::nullopt;
        append_utf8(out, c);
        any = true;
        i = j;
    }
    if (!any) return std::nullopt;
    return out;
}

int16_t open_composed_glyph() {
    static char description[80];
    static char family[80];
    std::memset(description, 0, sizeof description);
    std::memset(family, 0, sizeof family);
    if (!ask_text(texts::ASK_COMPOSE_IDS, description, 23, 17, 18, 70)) return 0;
    if (!ask_text(texts::ASK_FONT_FAMILY, family, 23, 17, 18, 70)) return 0;
    const std::optional<std::string> text = typed_description(description);
    ids_node ids;
    std::string reason, font = family;
    // A font file is named as the editor names files, through the drives.
    bool named = !font.empty();
    if (named && names_font_file(font)) {
        std::string host;
        named = dos_to_host_path(family, host);
        font = host;
    }
    std::vector<uint8_t> cells(GLYPH_CELLS);
    // The order matters: text is tested before it is dereferenced, and parse_ids fills ids before
    // compose_with_font reads them.
    if (!text || !named || !parse_ids(*text, ids, reason) ||
        !compose_with_font(ids, font, DEFAULT_BASELINE_ROW, cells.data(), reason)) {
        info_box(texts::BAD_FILE);
        return 0;
    }
    std::memcpy(glyph.glyph_bitmap, cells.data(), cells.size());
    draw_background(1, 256, 256);
    return 1;
}
