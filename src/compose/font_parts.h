// Composition from an installed font: its characters drawn onto the grid
// as the font source draws them, and the source `compose:IDS@FONT` of the
// font command.
#pragma once

#include <cstdint>
#include <string>

#include "compose/ids.h"
#include "compose/layout.h"
#include "fontsource/installed_font.h"

// The font's characters on the grid (the baseline on baseline_row), each
// drawn once and remembered. The font must outlive the result.
glyph_render installed_font_render(const installed_font& font, int baseline_row);

// Opens the font (a family or a font file), measures the layout of the
// description's parts in it and composes the description into cells
// (x * 256 + y, 0 or 1). False with one line: the font is not installed, a
// part is not in it; the cells are then untouched.
bool compose_with_font(const ids_node& ids, const std::string& font, int baseline_row,
                       uint8_t* cells, std::string& reason);

// compose:IDS@FONT (the description up to the first @, which no
// description holds).
bool is_compose_source(const std::string& source);
// The description parsed and the font named; false with a reason.
bool parse_compose_source(const std::string& source, ids_node& ids, std::string& font,
                          std::string& reason);
