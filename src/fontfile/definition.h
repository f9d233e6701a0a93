// The definition file "c:\kelm.def": the font directory at bytes 22..62.
#pragma once

#include <cstdio>
#include <string>

#include "fontfile/fontfile.h"

enum class FontDirStatus {
    Ok,
    Missing,  // the definition file cannot be opened
    Bad,      // cannot be positioned, shorter than 63 bytes, or no zero byte in the field
};

// Reads the field of an open definition file into font_dir (FONT_DIR_BUFFER_SIZE bytes).
FontDirStatus read_font_dir(FILE* def, char* font_dir);
// Opens DEFINITION_FILE through the drive mapping and reads its field.
FontDirStatus read_definition_file(char* font_dir);

// The DOS name "%s\foutline.e0%1d" of typeface 1..4 in font_dir.
std::string font_file_dos_name(const char* font_dir, int typeface);

// The same written all-or-nothing into host_path (an interrupted run leaves
// the old file), with the reason of a failure.
bool store_definition_file(const std::string& host_path, const char* font_dir, std::string& reason);

// A definition file naming font_dir: 22 zero bytes, the name, zero bytes up
// to byte 62. False when the name is longer than 40 characters or the
// writing fails.
bool write_definition_file(FILE* def, const char* font_dir);
