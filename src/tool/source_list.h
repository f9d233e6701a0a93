// font --sources LIST: a source a line, `INPUT [U+XXXX | CODE] [--corners
// X0,...,Y3] [--threshold auto|otsu|N] [--invert]`, the options for that
// source alone over the command's; `#` starts a comment; `-` as LIST is
// standard input.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/glyph_options.h"

struct ListedSource {
    std::string input;
    std::optional<uint32_t> unicode;  // U+XXXX, a character, or a code's code point
    GlyphOptionValues options;        // the command's, with the line's over them
    int line = 0;
};

// Parses the list's text; false with the line's number and a reason.
bool parse_source_list(const std::string& text, const GlyphOptionValues& base,
                       std::vector<ListedSource>& out, int& line, std::string& reason);
