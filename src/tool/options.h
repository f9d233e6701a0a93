// Options shared by several commands of glyphed-tool. Each checks its value
// while parsing, so a bad value is a usage error before the command runs.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "image/resample.h"

// A whole number written in `base` (10 or 16, digits only: no prefix, and a
// minus sign only when lo is negative) from lo to hi.
bool parse_whole(const std::string& text, int base, long lo, long hi, long& value);

// An option taking such a number; `what` ends the message of a bad value
// ("'x' is not WHAT").
CLI::Option* add_whole_option(CLI::App& cmd, const std::string& name, long& value, long lo, long hi,
                              int base, const std::string& what, const std::string& description);

// A code point in hex, written bare (4E00) or as U+4E00, up to 10FFFF.
CLI::Option* add_unicode_option(CLI::App& cmd, const std::string& name, long& value,
                                const std::string& description);

// A character code of rows 88..91, columns 1..94 (an option or a positional).
CLI::Option* add_code_option(CLI::App& cmd, const std::string& name, int& code,
                             const std::string& description);

// --drive L=DIR, repeatable, as the launcher has it: drive letter L maps to
// host folder DIR. map_drives applies them when the command runs.
CLI::Option* add_drive_option(CLI::App& cmd, std::vector<std::string>& drives);
void map_drives(const std::vector<std::string>& drives);

// --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3: the four corners of a scan's frame,
// top-left, bottom-left, bottom-right, top-right, as 16-bit numbers.
bool parse_corners(const char* text, Frame& frame);
CLI::Option* add_corners_option(CLI::App& cmd, Frame& frame);
