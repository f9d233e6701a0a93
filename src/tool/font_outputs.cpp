#include "tool/font_outputs.h"

#include <cstdio>

#include "fontfile/glyph_code_points.h"
#include "tool/tool.h"

void note_private_use(const std::vector<ufo_glyph>& glyphs) {
    if (size_t n = private_use_count(glyphs))
        std::fprintf(stderr, "glyphed-tool: %s: %zu glyphs on private-use code points\n",
                     tool_command_name(), n);
}

void print_font_warnings(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        std::fprintf(stderr, "glyphed-tool: %s: %s\n", tool_command_name(), w.c_str());
}
