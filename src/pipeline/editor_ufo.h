// The editor's glyph in a UFO 3 folder: saved as `font -o NAME.ufo` saves a
// traced glyph (placed on the ink's edge, the update all-or-nothing) with
// the editor's own contours in the glyph's lib, and opened again: those
// contours as they were saved, or, for a glyph another tool made, its
// outline rendered onto the grid to be traced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/glif_reader.h"
#include "geometry/curves.h"

// "U+XXXX" (or u+), or a GB2312 code (row * 100 + column, four digits),
// which gets the code point `font` gives that code: its character, or the
// Private Use Area value for the rows GB2312 leaves unassigned.
std::optional<uint32_t> parse_glyph_code(const std::string& text);

// Writes the glyph into the UFO at path (made when missing). False with a
// one-line reason; then the folder is as it was.
bool save_glyph_into_ufo(const std::string& path, const glyph_contours& outlines, uint32_t unicode,
                         std::string& error);

struct opened_ufo_glyph {
    bool editor_contours = false;  // the lib held the editor's contours
    glyph_contours contours;       // those contours
    std::vector<uint8_t> cells;    // the outline rendered onto the grid (x * 256 + y)
};

// Reads the glyph of the code point from the UFO at path: at most
// max_contours contours of at most max_points points from the lib. False
// with a one-line reason (no such glyph, a .glif that cannot be read, the
// editor's contours damaged or of a newer version).
bool open_glyph_of_ufo(const std::string& path, uint32_t unicode, size_t max_contours,
                       size_t max_points, opened_ufo_glyph& out, std::string& error);

// The cells whose centres the outline covers (non-zero winding), the glyph's
// baseline at grid row baseline_row: 1 for ink, 0 elsewhere.
void render_glif_onto_grid(const glif_glyph& g, int baseline_row, uint8_t* cells);
