/*
 * Turns the bytes of a whole font outline file into contours of control points, or into an error
 * naming the first fault. read_font_file checks the total size, then passes each directory block
 * to read_font_character, which follows the block's entries to their points in the data area.
 * describe_font_error words the index and reason they leave behind.
 */
#include "fontfile/font_reader.h"

#include <cstdio>

bool check_font_file_size(size_t size, font_file_error& error) {
    char text[128];
    if (size < size_t(FRESH_FONT_FILE_SIZE)) {
        std::snprintf(text, sizeof text, "%zu bytes, too short for the %d-block directory", size,
                      DIRECTORY_BLOCKS);
    } else if (size > size_t(FONT_FILE_MAX_SIZE)) {
        std::snprintf(text, sizeof text, "%zu bytes, longer than the directory and data area (%ld)",
                      size, FONT_FILE_MAX_SIZE);
    } else {
        return true;
    }
    error.char_index = -1;
    error.reason = text;
    return false;
}

bool read_font_character(const uint8_t* bytes, size_t size, int char_index, font_character& out,
                         font_file_error& error) {
    error.char_index = char_index;
    out.char_index = char_index;
    out.contours.clear();
    char text[160];
    // The test for a negative index cannot be dropped: for -1 the offset -512, cast to size_t,
    // plus 512 wraps to 0, and the size test would let it through.
    if (char_index < 0 || char_index >= DIRECTORY_BLOCKS ||
        size < size_t(directory_block_offset(char_index)) + DIRECTORY_BLOCK_SIZE) {
        error.reason = "no directory block in the file";
        return false;
    }
    const uint8_t* block = bytes + directory_block_offset(char_index);
    int32_t area_start = character_data_offset(char_index);
    int32_t area_end = area_start + int32_t(GLYPH_DATA_SIZE);
    // Entries take 12 bytes, so the last pass, i = 42, reads the word at byte 504, still inside
    // the block. It must be the end mark if none came earlier.
    for (int i = 0;; ++i) {
        const uint8_t* p = block + i * DIRECTORY_ENTRY_WORDS * 2;
        if (get_word(p) == END_MARK) break;
        if (i == MAX_DIRECTORY_ENTRIES) {  // no room for another entry in front of an end mark
            error.reason = "directory block without an end mark";
            return false;
        }
        font_contour c;
        c.entry.data_length = get_word(p);
        c.entry.reserved[0] = get_word(p + 2);
        c.entry.reserved[1] = get_word(p + 4);
        c.entry.reserved[2] = get_word(p + 6);
        c.entry.data_page = get_word(p + 8);
        c.entry.data_offset = get_word(p + 10);
        int32_t length = c.entry.data_length;
        int32_t at = entry_file_offset(c.entry);
        if (length % 3 != 0) {
            std::snprintf(text, sizeof text, "contour %d: length %d is not a multiple of 3", i + 1,
                          int(length));
            error.reason = text;
            return false;
        }
        // The area's end is exclusive: index 10 owns 217088 up to 219136, so a 30-byte contour may
        // start no later than 219106.
        if (at < area_start || at + length > area_end) {
            std::snprintf(text, sizeof text,
                          "contour %d: data at %ld..%ld lies outside the character's area %ld..%ld",
                          i + 1, long(at), long(at + length), long(area_start), long(area_end));
            error.reason = text;
            return false;
        }
        // An empty contour may point past the end, because saving one adds no data. With one empty
        // slot at index 8 in a fresh file, the entry says 212992 while the file ends at 196608.
        if (length > 0 && size_t(at + length) > size) {
            std::snprintf(text, sizeof text,
                          "contour %d: data at %ld..%ld lies past the end of the file (%zu)", i + 1,
                          long(at), long(at + length), size);
            error.reason = text;
            return false;
        }
        c.points.resize(size_t(length / 3));
        for (size_t k = 0; k < c.points.size(); ++k) {
            const uint8_t* q = bytes + at + 3 * k;
            c.points[k] = control_point{q[0], q[1], q[2]};
        }
        out.contours.push_back(std::move(c));
    }
    return true;
}

// A wrong size leaves out empty. A later fault leaves all 384 elements, with those behind the
// faulty character still at their defaults, so use out only after true.
bool read_font_file(const uint8_t* bytes, size_t size, std::vector<font_character>& out,
                    font_file_error& error) {
    out.clear();
    if (!check_font_file_size(size, error)) return false;
    out.resize(DIRECTORY_BLOCKS);
    for (int k = 0; k < DIRECTORY_BLOCKS; ++k)
        if (!read_font_character(bytes, size, k, out[size_t(k)], error)) return false;
    return true;
}

std::string describe_font_error(const std::string& file_name, const font_file_error& error) {
    if (error.char_index < 0) return file_name + ": " + error.reason;
    return file_name + ": code " + std::to_string(code_of_char_index(error.char_index)) + ": " +
           error.reason;
}
