// glyphed-tool dump: the directory entries and control points of a font outline file.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fontfile/font_reader.h"
#include "fontfile/font_store.h"
#include "fontfile/fontfile.h"
#include "tool/options.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {
// Prints what a font outline file holds, for inspection. The command's lambda binds the arguments
// to a shared DumpOptions and returns a closure that calls run_dump. That reads the whole input
// and parses it into characters before print_character writes the first line, so input that fails
// to parse gives an error and no partial listing.
void print_character(const font_character& ch) {
    std::printf("code %d: %zu contours\n", code_of_char_index(ch.char_index), ch.contours.size());
    for (size_t i = 0; i < ch.contours.size(); ++i) {
        const font_contour& c = ch.contours[i];
        // Contours are numbered from 1, so index 0 prints as "contour 1". The casts to unsigned
        // make the stored fields match %u whatever their own integer width.
        std::printf("contour %zu %u page %u offset %u:", i + 1, unsigned(c.entry.data_length),
                    unsigned(c.entry.data_page), unsigned(c.entry.data_offset));
        for (const control_point& p : c.points)
            std::printf(" %u,%u,%u", unsigned(p.kind), unsigned(p.x), unsigned(p.y));
        std::printf("\n");
    }
}

struct DumpOptions {
    std::string file;
    int code = 0;  // 0: every saved character
};

int run_dump(const DumpOptions& o) {
    std::vector<uint8_t> bytes;
    std::string reason;
    const std::string label = stream_label(o.file, false);
    if (!read_tool_input(o.file, size_t(FONT_FILE_MAX_SIZE), bytes, reason))
        return tool_fail("%s: %s", label.c_str(), reason.c_str());
    std::vector<font_character> characters;
    font_file_error error;
    if (!read_font_file(bytes.data(), bytes.size(), characters, error))
        return tool_fail("%s", describe_font_error(label, error).c_str());
    // A character asked for by code is printed even when it is empty, as a line with 0 contours,
    // while the loop over all of them leaves the empty ones out.
    if (o.code) {
        print_character(characters[size_t(char_index_of(o.code))]);
    } else {
        for (const font_character& ch : characters)
            if (!ch.contours.empty()) print_character(ch);
    }
    return 0;
}
}  // namespace

GLYPHED_TOOL_COMMAND(dump, "dump",
                     "Print the directory entries and control points of a font outline file",
                     "dump FONTFILE [CODE]", [](CLI::App& cmd) -> ToolRun {
                         // The parser writes through references into this object after the lambda
                         // has returned, so it lives on the heap, and the returned closure's copy
                         // of the pointer keeps it alive until the command runs.
                         auto o = std::make_shared<DumpOptions>();
                         cmd.add_option("FONTFILE", o->file,
                                        "The font outline file (-: standard input)")
                             ->required()
                             ->type_name("");
                         add_code_option(cmd, "CODE", o->code,
                                         "Only this character (default: every saved one)");
                         return [o] { return run_dump(*o); };
                     });
