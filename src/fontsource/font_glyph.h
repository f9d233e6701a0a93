// A character of an installed font as a glyph on the 256-cell grid: the
// source names `font:FAMILY:CHAR` and `font:FILE.otf:CHAR`, and the
// rendering that puts the font's em box on the grid as the font builder maps
// the grid back (one cell a unit of a 256-unit em, the baseline on a grid
// row), so that a glyph taken from a font and built into a font again lands
// where it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fontsource/installed_font.h"

// A cell is ink when the glyph covers at least half of it.
constexpr uint8_t GRID_INK_COVERAGE = 128;

// The frame of the grid at a baseline row, scaled by `scale` (1: the grid
// itself; 4: a 1024-pixel picture of it).
glyph_frame grid_frame(int baseline_row, double scale = 1);

// "中", "U+4E2D", "U+20000": the code point as --char reads it (a control
// character aside), else nothing.
std::optional<uint32_t> parse_character(const std::string& text);

// The character as UTF-8.
std::string utf8_of(uint32_t code_point);

struct font_glyph_name {
    std::string font;  // a family, or a font file (see names_font_file)
    uint32_t code_point = 0;
};

// True when the source is of the form font:...
bool is_font_source(const std::string& source);
// font:FAMILY:CHAR or font:FILE:CHAR; the character is what follows the
// last colon that leaves a valid one ("font:Foo::" is the colon). False
// with a reason.
bool parse_font_source(const std::string& source, font_glyph_name& out, std::string& reason);

// The character's rendering onto the grid: cells (x * 256 + y) become 1
// where it covers at least half, 0 elsewhere. On failure the cells are
// untouched and the reason names the family and character.
bool render_onto_grid(const installed_font& font, uint32_t code_point, int baseline_row,
                      uint8_t* cells, std::string& reason);

// The source's font, opened (the last one stays open, so a run of sources
// from one family opens it once), and its character's code point. Null
// with one line for a family that is not installed, a file that is not a
// font, a character the font lacks.
const installed_font* open_font_source(const std::string& source, uint32_t& code_point,
                                       std::string& reason);

// Opens the source's font and renders its character onto the grid, with
// the reasons of open_font_source.
bool read_font_source(const std::string& source, int baseline_row, uint8_t* cells,
                      uint32_t& code_point, std::string& reason);
