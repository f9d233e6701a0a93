// glyphed-tool dump: the directory entries and control points of a font outline file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fontfile/font_reader.h"
#include "fontfile/font_store.h"
#include "tool/tool.h"

namespace {
void print_character(const font_character& ch) {
    std::printf("code %d: %zu contours\n", code_of_char_index(ch.char_index), ch.contours.size());
    for (size_t i = 0; i < ch.contours.size(); ++i) {
        const font_contour& c = ch.contours[i];
        std::printf("contour %zu %u page %u offset %u:", i + 1, unsigned(c.entry.data_length),
                    unsigned(c.entry.data_page), unsigned(c.entry.data_offset));
        for (const control_point& p : c.points)
            std::printf(" %u,%u,%u", unsigned(p.kind), unsigned(p.x), unsigned(p.y));
        std::printf("\n");
    }
}

bool parse_code(const char* text, int& code) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || !valid_char_code(int(value))) return false;
    code = int(value);
    return true;
}

int run_dump(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: glyphed-tool dump FONTFILE [CODE]\n");
        return 2;
    }
    const std::string file = argv[1];
    int code = 0;
    if (argc == 3 && !parse_code(argv[2], code)) {
        std::fprintf(stderr, "dump: '%s' is not a character code of rows 88..91, columns 1..94\n",
                     argv[2]);
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!read_whole_file(file, bytes, reason)) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
        return 1;
    }
    std::vector<font_character> characters;
    font_file_error error;
    if (!read_font_file(bytes.data(), bytes.size(), characters, error)) {
        std::fprintf(stderr, "%s\n", describe_font_error(file, error).c_str());
        return 1;
    }
    if (code) {
        print_character(characters[size_t(char_index_of(code))]);
    } else {
        for (const font_character& ch : characters)
            if (!ch.contours.empty()) print_character(ch);
    }
    return 0;
}
}  // namespace

GLYPHED_TOOL_COMMAND(dump, "dump", "dump FONTFILE [CODE]", run_dump);
