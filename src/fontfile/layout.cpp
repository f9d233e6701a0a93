/*
 * Turns a stroke library into the directory entries and data bytes of a font file.
 * library_directory_entries and library_character_data walk the same slots with the same limits,
 * which keeps each entry's offset and length in step with the bytes. fits_character_area has to
 * pass before build_directory_block, which does not check the count itself.
 */
#include "fontfile/layout.h"

#include <cstring>

// The last two digits are the column: 8801 and 8894 pass the row and column test, 8895 and 8900 do
// not.
bool valid_char_code(int code) {
    int row = code / 100;
    int column = code % 100;
    if (row < 88 || row > 91 || column < 1 || column > 94) return false;
    int index = char_index_of(code);
    return index >= 0 && index < DIRECTORY_BLOCKS;
}

namespace {
// Slots hold at most 80 points; a larger count byte is read as 80 so the
// library block is never read past its end.
int slot_points(const uint8_t* slot) { return slot[0] > SLOT_POINTS ? SLOT_POINTS : slot[0]; }

// A negative count is read as an empty library, and one above LIBRARY_SLOTS is cut, so no slot
// outside the library is touched.
int saved_slot_count(const StrokeLibrary& lib) {
    if (lib.lib_count < 0) return 0;
    return lib.lib_count > LIBRARY_SLOTS ? LIBRARY_SLOTS : lib.lib_count;
}
}  // namespace

int library_directory_entries(const StrokeLibrary& lib, int char_index,
                              directory_entry entries[LIBRARY_SLOTS]) {
    int count = saved_slot_count(lib);
    // Character 10 lies on page 10 / 8 + 12 = 13, as the third area there, at offset 2 * 2048 =
    // 4096.
    uint16_t page = uint16_t(char_index / CHARACTERS_PER_PAGE + DATA_AREA_FIRST_PAGE);
    uint16_t running = 0;
    for (int n = 1; n <= count; ++n) {
        uint16_t length = uint16_t(3 * slot_points(&lib.stroke_library[(n - 1) * SLOT_SIZE]));
        directory_entry& e = entries[n - 1];
        e.data_length = length;
        e.reserved[0] = e.reserved[1] = e.reserved[2] = 0;
        e.data_page = page;
        e.data_offset = uint16_t((char_index % CHARACTERS_PER_PAGE) * GLYPH_DATA_SIZE + running);
        // The contours lie back to back: in that area a first one of 10 points takes 30 bytes at
        // 4096, and the next starts at 4126.
        running = uint16_t(running + length);
    }
    return count;
}

std::vector<uint8_t> library_character_data(const StrokeLibrary& lib) {
    std::vector<uint8_t> data;
    int count = saved_slot_count(lib);
    for (int n = 1; n <= count; ++n) {
        const uint8_t* slot = &lib.stroke_library[(n - 1) * SLOT_SIZE];
        // Byte 0 of a slot is its point count, so the points of three bytes each start at byte 1.
        data.insert(data.end(), slot + 1, slot + 1 + 3 * slot_points(slot));
    }
    return data;
}

bool fits_character_area(int char_index, const directory_entry* entries, int count,
                         size_t data_size) {
    if (count < 0 || count > MAX_DIRECTORY_ENTRIES || data_size > size_t(GLYPH_DATA_SIZE))
        return false;
    const int32_t area_start = character_data_offset(char_index);
    const int32_t area_end = area_start + int32_t(GLYPH_DATA_SIZE);
    for (int i = 0; i < count; ++i) {
        // Each entry is located by its own page and offset, so one that points into another
        // character's area is refused even when the data size fits.
        const int32_t at = entry_file_offset(entries[i]);
        if (at < area_start || at + int32_t(entries[i].data_length) > area_end) return false;
    }
    return true;
}

void build_directory_block(const directory_entry* entries, int count,
                           uint8_t block[DIRECTORY_BLOCK_SIZE]) {
    // Filled with end marks first, so the word behind the last entry is one. Even 42 entries use
    // only 252 of the 256 words.
    for (int w = 0; w < DIRECTORY_BLOCK_WORDS; ++w) put_word(block + 2 * w, END_MARK);
    for (int i = 0; i < count; ++i) {
        uint8_t* p = block + i * DIRECTORY_ENTRY_WORDS * 2;
        put_word(p, entries[i].data_length);
        put_word(p + 2, entries[i].reserved[0]);
        put_word(p + 4, entries[i].reserved[1]);
        put_word(p + 6, entries[i].reserved[2]);
        put_word(p + 8, entries[i].data_page);
        put_word(p + 10, entries[i].data_offset);
    }
}
