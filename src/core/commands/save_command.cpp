// The save command: definition file, typeface and code questions, then the
// library written into the typeface's font outline file.
#include <cstdio>
#include <string>

#include "core/commands/save_command.h"
#include "fontfile/definition.h"
#include "fontfile/font_store.h"
#include "fontfile/fontfile.h"
#include "fontfile/layout.h"
#include "model/model.h"
#include "platform/files.h"
#include "texts/texts.h"
#include "ui/dialog.h"

namespace {

// A save that cannot be done leaves the editor running with the library
// unsaved: the box for the user, the English line as a diagnostic.
int16_t refuse(const char* box_text, int16_t row, const char* line) {
    message_box(box_text, 27, row, 7, 4, 1);
    std::fprintf(stderr, "%s\n", line);
    return 0;
}

int16_t font_file_failed() { return refuse(texts::SAVE_WRITE_FAILED, 18, "can't open font file"); }
}  // namespace

int16_t save_to_font_file() {
    char font_dir[FONT_DIR_BUFFER_SIZE];
    switch (read_definition_file(font_dir)) {
        case FontDirStatus::Missing:
            return refuse(texts::SAVE_NO_DEFINITION, 18, "no kelm.def");
        case FontDirStatus::Bad:
            return refuse(texts::BAD_FILE, 17, "kelm.def err");
        case FontDirStatus::Ok:
            break;
    }

    // The last typeface is offered again; once confirmed, only 1..4 ends the question.
    int16_t& face = interaction.font_choice;
    if (!ask_number(texts::SAVE_TYPEFACE, 23, 17, face, 2)) return 0;
    while (face < 1 || face > TYPEFACE_COUNT) ask_number(texts::SAVE_TYPEFACE, 23, 17, face, 2);

    std::string host_path;
    if (!dos_to_host_path(font_file_dos_name(font_dir, face).c_str(), host_path))
        return font_file_failed();
    bool created = false;
    std::string reason;
    if (!create_font_file_if_missing(host_path, created, reason)) return font_file_failed();

    // A file created above stays, fresh, when the code question is left.
    int16_t code = FIRST_CODE;
    do {
        if (!ask_number(texts::SAVE_CODE, 23, 17, code, 5)) return 0;
    } while (!valid_char_code(code));

    bool bad_file = false;
    if (!write_font_character(host_path, char_index_of(code), library, reason, &bad_file)) {
        // A file the reader refuses is left as it is.
        if (bad_file) return refuse(texts::BAD_FILE, 17, reason.c_str());
        return font_file_failed();
    }
    message_box(texts::FONT_SAVED, 27, 18, 7, 1, 0);
    library.lib_modified = 0;
    return 1;
}
