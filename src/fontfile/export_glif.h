// A character's contours as a UFO 3 .glif (format 2) with the exact curves
// of the segment kinds; glyph names, file names, contents.plist and the
// Unicode value of a character code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/curves.h"

// The grid row of the baseline unless told otherwise, and the advance width.
constexpr int DEFAULT_BASELINE_ROW = 256 - 32;
constexpr int GLIF_ADVANCE_WIDTH = 256;
constexpr int GLIF_ADVANCE_HEIGHT = 256;

// The .glif of one glyph: y flipped to the upward axis, grid row
// baseline_row at y = 0.
std::string glif_document(const glyph_contours& outlines, const std::string& name,
                          std::optional<uint32_t> unicode, int baseline_row);

// The Unicode value of a code row*100+column: its GB2312 character, or, for
// the rows GB2312 leaves unassigned (user-defined characters, rows 88..91
// among them), the Private Use Area value GB18030 gives those rows.
std::optional<uint32_t> unicode_of_code(int code);

// "uniXXXX" from the Unicode value, else "gbCODE".
std::string default_glyph_name(int code, std::optional<uint32_t> unicode);

// The file name of a glyph name by the UFO convention (an underscore after
// every capital, illegal characters and a leading period as underscores).
std::string glif_file_name(const std::string& glyph_name);

// contents.plist mapping glyph names to file names, in the given order.
std::string contents_plist(const std::vector<std::pair<std::string, std::string>>& glyphs);

// XML text with &, <, >, " escaped.
std::string xml_escape(const std::string& text);
