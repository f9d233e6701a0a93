// Character codes, directory entries and blocks of the font outline files:
// plain functions over the stroke library and byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fontfile/fontfile.h"
#include "model/model.h"

// A full library is saved as one directory entry per slot in the
// character's block, and its points back to back in the character's area.
static_assert(LIBRARY_SLOTS <= MAX_DIRECTORY_ENTRIES);
static_assert(long(LIBRARY_SLOTS) * 3 * SLOT_POINTS <= GLYPH_DATA_SIZE);

struct directory_entry {
    uint16_t data_length;  // bytes of control points, 3 per point
    uint16_t reserved[3];  // written as 0
    uint16_t data_page;    // file offset / DATA_PAGE_SIZE
    uint16_t data_offset;  // file offset % DATA_PAGE_SIZE
};

// Code row*100+column with row 88..91, column 1..94, and a directory block of
// its own (so 9185..9194, past the 384th block, are refused as well).
bool valid_char_code(int code);
inline int char_index_of(int code) { return code - FIRST_CODE; }
inline int code_of_char_index(int char_index) { return char_index + FIRST_CODE; }

// Positions are 32-bit: char_index * 2048 and * 512 exceed 16 bits.
inline int32_t directory_block_offset(int char_index) {
    return int32_t(char_index) * DIRECTORY_BLOCK_SIZE;
}
inline int32_t character_data_offset(int char_index) {
    return int32_t(DATA_AREA_START) + int32_t(GLYPH_DATA_SIZE) * char_index;
}
inline int32_t entry_file_offset(const directory_entry& e) {
    return int32_t(e.data_page) * int32_t(DATA_PAGE_SIZE) + e.data_offset;
}

// The entries of slots 1..lib_count saved at char_index, in library order.
// Returns the number of entries (lib_count, 0..8).
int library_directory_entries(const StrokeLibrary& lib, int char_index,
                              directory_entry entries[LIBRARY_SLOTS]);
// The control points of slots 1..lib_count back to back.
std::vector<uint8_t> library_character_data(const StrokeLibrary& lib);
// Whether count entries and data_size bytes of points can be saved at
// char_index as the reader reads them back: at most MAX_DIRECTORY_ENTRIES
// entries, each inside the character's GLYPH_DATA_SIZE-byte area, and the
// points no longer than the area. More would overwrite the next character.
bool fits_character_area(int char_index, const directory_entry* entries, int count,
                         size_t data_size);
// The 512-byte block: the entries, END_MARK, then END_MARK in every remaining word.
void build_directory_block(const directory_entry* entries, int count,
                           uint8_t block[DIRECTORY_BLOCK_SIZE]);

// Little-endian words.
inline uint16_t get_word(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void put_word(uint8_t* p, uint16_t w) {
    p[0] = uint8_t(w & 0xFF);
    p[1] = uint8_t(w >> 8);
}
