// The --map file of the font command: one "KEY VALUE [SELECTOR] [GLYPHNAME]"
// a line, where KEY is a character code (8801) or a source file name as
// given on the command line, VALUE the code point (U+XXXX or the character
// itself) and SELECTOR a variation selector that makes the glyph a variant
// of VALUE; '#' starts a comment. Also the code point a source file's name
// may carry (uni4E00.dm, u20000.png, U+4E00.bmp, or the character: 龍.png).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct code_map_entry {
    std::string key;
    bool is_code = false;  // KEY is a character code
    int code = 0;
    uint32_t unicode = 0;
    uint32_t selector = 0;   // a variation selector, or 0
    std::string glyph_name;  // empty: the conventional name
    int line = 0;
};

struct code_map {
    std::string file;  // where the map was read, for messages
    std::vector<code_map_entry> entries;
    const code_map_entry* find_code(int code) const;
    const code_map_entry* find_source(const std::string& name) const;
};

// Parses the whole text. On a fault: false, line is the 1-based line and
// reason says what is wrong with it.
bool parse_code_map(const std::string& text, code_map& out, int& line, std::string& reason);

// "U+XXXX" (1 to 6 hex digits) or a single character as a code point: at
// most U+10FFFF, no surrogate and no noncharacter.
bool parse_code_point(const std::string& text, uint32_t& out, std::string& reason);

// A valid Unicode scalar value.
inline bool valid_code_point(uint32_t u) { return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF); }

// The code point of a file name (directories ignored) of the form uXXXX,
// uniXXXX or U+XXXX (4 to 6 hex digits), or a single character from U+00A0
// (龍.png), followed by an extension.
std::optional<uint32_t> code_point_of_file_name(const std::string& path);

// Well-formed UTF-8 without control characters: text that may go into XML.
bool valid_xml_text(const std::string& text);

// The conventional glyph name of a code point: uniXXXX, or uXXXXX beyond
// the Basic Multilingual Plane.
std::string glyph_name_of(uint32_t unicode);
