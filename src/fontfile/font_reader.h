// Reading font outline files back, with the checks that tell a font outline
// file from anything else. Works on the bytes of the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/layout.h"
#include "model/model.h"

struct font_contour {
    directory_entry entry;
    std::vector<control_point> points;  // data_length / 3 points
};

struct font_character {
    int char_index = 0;
    std::vector<font_contour> contours;
};

// Why a file is not a font outline file; char_index -1 when the file as a
// whole is wrong.
struct font_file_error {
    int char_index = -1;
    std::string reason;
};

// The size must hold the whole directory and no more than the last data area.
bool check_font_file_size(size_t size, font_file_error& error);

// The contours of one character. Refused: a block without an end mark, a
// length that is not a multiple of 3, data outside the file or outside the
// character's 2,048-byte area.
bool read_font_character(const uint8_t* bytes, size_t size, int char_index, font_character& out,
                         font_file_error& error);

// Every character of the directory (all 384, empty ones included), after the
// size check; stops at the first fault.
bool read_font_file(const uint8_t* bytes, size_t size, std::vector<font_character>& out,
                    font_file_error& error);

// "FILE: code C: reason" or "FILE: reason".
std::string describe_font_error(const std::string& file_name, const font_file_error& error);
