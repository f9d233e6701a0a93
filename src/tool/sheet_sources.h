// The tool's --sheet: photos or scans of filled-in sheets as the sources of
// font and vectorize.
#pragma once

#include <string>
#include <vector>

#include "fontfile/ufo_glyph.h"
#include "pipeline/font_build.h"

// The glyphs of the pictures for the font command; the notes (empty cells,
// ink across borders) go to standard error. False with one line.
bool collect_sheet_glyphs(const std::vector<std::string>& pictures, const std::string& sheet_json,
                          const build_options& options, std::vector<ufo_glyph>& out,
                          std::string& error);

// vectorize --sheet: a .glif (or .svg) a cell into the folder out_dir, with
// a contents.plist beside the .glif files. Returns the exit status.
int vectorize_sheet(const std::string& picture, const std::string& sheet_json,
                    const std::string& out_dir, const std::string& format, bool fit,
                    bool centre_line, int baseline_row);
