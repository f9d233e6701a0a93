// A character of an installed font as a font glyph's outlines: on the fine
// path a picture takes (rendered onto a grid of 1024 cells an em unless
// told otherwise, traced along the cells' edges and smoothed), or on the
// 256 grid, traced as a dot-matrix glyph, where a picture would be (the
// editor's fit, centre-line outlines, --grid 256).
#pragma once

#include <cstdint>
#include <string>

#include "pipeline/glyph_source.h"

// False with one line naming what is not there; code_point is the
// character's.
bool trace_font_source(const std::string& source, int baseline_row,
                       const GlyphTraceOptions& options, uint32_t& code_point, TracedGlyph& out,
                       std::string& error);
