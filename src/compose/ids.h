// Ideographic description sequences: a character written as an operator
// (side by side, above and below, surrounding, overlaid) followed by its
// parts, each a character or another sequence, in UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class ids_op : char32_t {
    leaf = 0,
    left_right = 0x2FF0,         // two parts side by side
    above_below = 0x2FF1,        // two parts one above the other
    left_middle_right = 0x2FF2,  // three parts side by side
    above_middle_below = 0x2FF3,
    surround = 0x2FF4,             // the second part inside the first
    surround_from_above = 0x2FF5,  // open at the bottom
    surround_from_below = 0x2FF6,  // open at the top
    surround_from_left = 0x2FF7,   // open at the right
    surround_from_upper_left = 0x2FF8,
    surround_from_upper_right = 0x2FF9,
    surround_from_lower_left = 0x2FFA,
    overlaid = 0x2FFB,
};

struct ids_node {
    ids_op op = ids_op::leaf;
    char32_t leaf = 0;            // the character of a leaf
    std::vector<ids_node> parts;  // two or three, in the order written

    bool operator==(const ids_node&) const = default;
};

// How many parts an operator takes; 0 for a code point that is not one.
int ids_arity(char32_t c);

// Parses a whole sequence. On failure returns false and says why in one
// line: the position counts characters from 1.
bool parse_ids(std::string_view utf8, ids_node& out, std::string& error);

// The sequence written back in UTF-8.
std::string ids_text(const ids_node& node);

// UTF-8 of one code point, appended.
void append_utf8(std::string& out, char32_t c);
// Decodes the code point at pos (advancing pos); false for bytes that are
// not UTF-8.
bool next_utf8(std::string_view s, size_t& pos, char32_t& c);
