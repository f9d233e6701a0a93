// What the font command adds around a build: notes on the code points of
// the glyphs, the check against an installed family, the compiled font's
// finishing (a gasp table, WOFF2) and the CSS of a web font.
#pragma once

#include <string>
#include <vector>

#include "fontfile/ufo_writer.h"

// "glyphed-tool: font: N glyphs on private-use code points" once, when
// there are any.
void note_private_use(const std::vector<ufo_glyph>& glyphs);

// Each warning as a line "glyphed-tool: font: WARNING".
void print_font_warnings(const std::vector<std::string>& warnings);
