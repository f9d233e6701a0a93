/*
 * Moves the glyph between the editor and a UFO folder. Saving and reading share the same two
 * questions, which yield a host path and a code point; reading first takes a request left by
 * set_startup_ufo_glyph, if one is pending. Failures of the save or the read show a fixed text in
 * a box and send the detailed reason to stderr.
 */
#include "core/commands/ufo_glyph.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "model/glyph.h"
#include "model/model.h"
#include "platform/files.h"
#include "texts/texts.h"
#include "ui/dialog.h"

namespace {

struct StartupGlyph {
    std::string folder;
    uint32_t code_point = 0;
    bool pending = false;
};

StartupGlyph& startup() {
    static StartupGlyph s;
    return s;
}

// The field takes no '+', so "U+4E00" arrives as "U4E00".
std::optional<uint32_t> typed_code(std::string text) {
    // "U4E00" becomes "U+4E00", while "4E00" passes unchanged. A lone U has nothing to put behind
    // a plus and is left for parse_glyph_code to judge.
    if (text.size() > 1 && (text[0] == 'U' || text[0] == 'u') && text[1] != '+')
        text = text.substr(0, 1) + "+" + text.substr(1);
    return parse_glyph_code(text);
}

// The folder's host path and the code point from the two questions; false
// when one was left with Esc or is no name or code (said in a box).
bool ask_folder_and_code(std::string& folder, uint32_t& code_point) {
    static char name[80];
    static char code[16];
    std::memset(name, 0, sizeof name);
    std::memset(code, 0, sizeof code);
    if (!ask_text(texts::ASK_UFO_FOLDER, name, 23, 17, 18, 70)) return false;
    if (!ask_text(texts::ASK_GLYPH_CODE, code, 23, 17, 18, 10)) return false;
    const std::optional<uint32_t> cp = typed_code(code);
    if (!cp || !name[0] || !dos_to_host_path(name, folder)) {
        error_box(texts::BAD_FILE);
        return false;
    }
    // Written only after every check has passed; folder, by contrast, is handed to
    // dos_to_host_path directly, so callers use neither after false.
    code_point = *cp;
    return true;
}

void say(const std::string& line) { std::fprintf(stderr, "glyphed: %s\n", line.c_str()); }

}  // namespace

void set_startup_ufo_glyph(const std::string& folder, uint32_t code_point) {
    startup() = {folder, code_point, true};
}

bool startup_ufo_glyph_pending() { return startup().pending; }

void save_ufo_glyph_command() {
    // Must come before the save, which reads whole_glyph.contours and would otherwise miss edits
    // still held in the work contour. It takes effect even when a question is then left with Esc.
    keep_work_contour_in_glyph();
    std::string folder;
    uint32_t code_point = 0;
    if (!ask_folder_and_code(folder, code_point)) return;
    std::string error;
    if (!save_glyph_into_ufo(folder, whole_glyph.contours, code_point, error)) {
        say(error);
        error_box(texts::SAVE_WRITE_FAILED);
        return;
    }
    info_box(texts::FONT_SAVED);
}

int16_t read_ufo_glyph_asked(opened_ufo_glyph& out) {
    std::string folder;
    uint32_t code_point = 0;
    if (startup().pending) {
        // One use only: after a failed read the next call asks instead of repeating the same
        // request.
        startup().pending = false;
        folder = startup().folder;
        code_point = startup().code_point;
    } else if (!ask_folder_and_code(folder, code_point)) {
        return 0;
    }
    std::string error;
    if (!open_glyph_of_ufo(folder, code_point, GLYPH_MAX_CONTOURS, GLYPH_CONTOUR_POINTS, out,
                           error)) {
        say(error);
        error_box(texts::BAD_FILE);
        return 0;
    }
    return 1;
}
