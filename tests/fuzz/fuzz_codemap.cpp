// The font command's --map file: a parse either refuses the text naming a
// line of it, or gives entries that are all well-formed (a valid code point,
// a character code or a source name as key, each key once, glyph names that
// may go into XML) and that read back the same when written out again. The
// property lists and the .glif code points of UFO sources (with the
// vertical metrics the UFO writer adds, and the editor's read of a .glif)
// share the harness: the first byte chooses.
#include <cstring>
#include <string>

#include "fontfile/cjk_metadata.h"
#include "fontfile/code_map.h"
#include "fontfile/code_points.h"
#include "fontfile/editor_lib.h"
#include "fontfile/glif_reader.h"
#include "fontfile/layout.h"
#include "fontfile/plist.h"
#include "fontfile/ufo_writer.h"
#include "fuzz/fuzz_support.h"
#include "pipeline/editor_ufo.h"

namespace {

void check_map(const std::string& text) {
    code_map map;
    int line = -1;
    std::string reason;
    int lines = 1;
    for (char c : text) lines += c == '\n';
    if (!parse_code_map(text, map, line, reason)) {
        FUZZ_CHECK(line >= 1 && line <= lines);
        FUZZ_CHECK(!reason.empty());
        return;
    }
    std::string again;
    int last_line = 0;
    for (size_t i = 0; i < map.entries.size(); ++i) {
        const code_map_entry& e = map.entries[i];
        FUZZ_CHECK(valid_code_point(e.unicode) && !is_noncharacter(e.unicode));
        FUZZ_CHECK(e.selector == 0 || variation_selector_number(e.selector) != 0);
        FUZZ_CHECK(e.line > last_line && e.line <= lines);
        last_line = e.line;
        FUZZ_CHECK(!e.key.empty() && e.key[0] != '#' &&
                   e.key.find_first_of(" \t\r\n") == std::string::npos);
        FUZZ_CHECK(!e.is_code || valid_char_code(e.code));
        FUZZ_CHECK(e.glyph_name.empty() || valid_xml_text(e.glyph_name));
        for (size_t j = 0; j < i; ++j) FUZZ_CHECK(map.entries[j].key != e.key);
        char cp[16];
        std::snprintf(cp, sizeof cp, "U+%04X", unsigned(e.unicode));
        again += e.key + " " + cp;
        if (e.selector) {
            std::snprintf(cp, sizeof cp, " U+%04X", unsigned(e.selector));
            again += cp;
        }
        again += (e.glyph_name.empty() ? "" : " " + e.glyph_name) + "\n";
    }
    code_map back;
    FUZZ_CHECK(parse_code_map(again, back, line, reason));
    FUZZ_CHECK(back.entries.size() == map.entries.size());
    for (size_t i = 0; i < map.entries.size(); ++i) {
        FUZZ_CHECK(back.entries[i].key == map.entries[i].key);
        FUZZ_CHECK(back.entries[i].unicode == map.entries[i].unicode);
        FUZZ_CHECK(back.entries[i].selector == map.entries[i].selector);
        FUZZ_CHECK(back.entries[i].glyph_name == map.entries[i].glyph_name);
    }
}

void check_plist(const std::string& text) {
    plist_value v;
    std::string reason;
    if (!parse_plist(text, v, reason)) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    // What was read is written so that it reads back to the same text.
    const std::string written = write_plist(v);
    plist_value back;
    FUZZ_CHECK(parse_plist(written, back, reason));
    FUZZ_CHECK(write_plist(back) == written);
}

// The editor's open of a .glif: the points and lib read, the editor's
// contours within their limits and written back to the same, the outline
// rendered onto the grid as ink or none.
void check_editor_glyph(const std::string& text) {
    glif_glyph g;
    std::string reason;
    if (!read_glif(text, g, reason)) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    glyph_contours contours;
    if (read_editor_lib(g.lib, 16, 64, contours, reason) == editor_lib_state::ok) {
        FUZZ_CHECK(contours.size() <= 16);
        for (const auto& c : contours) FUZZ_CHECK(!c.empty() && c.size() <= 64);
        const std::string again =
            "<glyph name=\"a\" format=\"2\">" + editor_lib_element(contours) + "</glyph>";
        glif_glyph back;
        glyph_contours contours_back;
        FUZZ_CHECK(read_glif(again, back, reason));
        FUZZ_CHECK(read_editor_lib(back.lib, 16, 64, contours_back, reason) ==
                   editor_lib_state::ok);
        FUZZ_CHECK(contours_back.size() == contours.size());
        for (size_t i = 0; i < contours.size(); ++i)
            FUZZ_CHECK(contours_back[i].size() == contours[i].size() &&
                       std::memcmp(contours_back[i].data(), contours[i].data(),
                                   3 * contours[i].size()) == 0);
    }
    static uint8_t cells[65536];
    render_glif_onto_grid(g, 224, cells);
    for (uint8_t c : cells) FUZZ_CHECK(c <= 1);
}

void check_glif(const std::string& text) {
    check_editor_glyph(text);
    std::vector<uint32_t> unicodes;
    std::string reason;
    if (!glif_unicodes(text, unicodes, reason)) {
        FUZZ_CHECK(!reason.empty());
        return;
    }
    for (uint32_t u : unicodes) FUZZ_CHECK(u <= 0x10FFFF);
    // The vertical metrics the UFO writer adds keep the document a glyph of
    // the same code points, and adding them again changes nothing.
    const std::string vertical = glif_with_vertical_metrics(text, 224);
    std::vector<uint32_t> again;
    FUZZ_CHECK(glif_unicodes(vertical, again, reason));
    FUZZ_CHECK(again == unicodes);
    FUZZ_CHECK(glif_with_vertical_metrics(vertical, 224) == vertical);
    glif_ink_box(vertical);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            check_map(text);
            break;
        case 1:
            check_plist(text);
            break;
        default:
            check_glif(text);
    }
    return 0;
}
