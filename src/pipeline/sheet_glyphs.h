// Glyphs cut from photos or scans of filled-in sheets: each picture's page
// found by its markers and code strip, each cell's inside traced as a whole
// glyph, cell i mapped to character i of the sheet's description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/outline_offset.h"

struct sheet_glyph {
    uint32_t code_point = 0;
    int index = 0;       // the cell's, from 0
    std::string origin;  // "PHOTO: cell N"
    std::vector<placed_contour> outlines;
};

struct sheet_cut {
    std::vector<sheet_glyph> glyphs;  // in cell order
    // One line each: the empty cells skipped, the cells whose ink crosses
    // their border.
    std::vector<std::string> notes;
};

// Reads sheet_json and cuts every picture. False with one line naming the
// file and what is wrong (sheet.json unreadable or not a sheet, a picture
// without the sheet's markers, of another sheet, of a page the sheet does
// not have or already read, too dark or too small); nothing is cut then.
bool cut_sheet_pictures(const std::vector<std::string>& pictures, const std::string& sheet_json,
                        bool fit, outline_place place, sheet_cut& out, std::string& error);
