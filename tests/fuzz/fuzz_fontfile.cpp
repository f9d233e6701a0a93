// Reading font outline files, as glyphed-tool dump and export do, and the
// export of the character read (SVG path and .glif) from whatever points
// the file holds.
//
// Byte 0 chooses how the rest is used:
//   even: the rest is the whole file (mostly exercises the size checks, as
//         a real file is at least 196,608 bytes);
//   odd:  a file is built around one character so that small inputs reach
//         the directory and data checks: bytes 1-2 pick the char_index
//         (modulo 384), bytes 3-4 a signed end of the file relative to the
//         start of that character's data area, the next 512 bytes overlay
//         its directory block, and the rest is its data. Everything else is
//         a fresh directory.
#include <cstring>
#include <vector>

#include "geometry/curves.h"
#include "fontfile/export_glif.h"
#include "fontfile/export_svg.h"
#include "fontfile/font_reader.h"
#include "fontfile/font_store.h"
#include "fuzz/fuzz_support.h"

namespace {

void check_character(const font_character& ch, const std::vector<uint8_t>& file) {
    FUZZ_CHECK(ch.char_index >= 0 && ch.char_index < DIRECTORY_BLOCKS);
    FUZZ_CHECK(ch.contours.size() <= size_t(MAX_DIRECTORY_ENTRIES));
    for (const font_contour& c : ch.contours) {
        FUZZ_CHECK(c.entry.data_length % 3 == 0);
        FUZZ_CHECK(c.points.size() == size_t(c.entry.data_length / 3));
        // An empty contour reads nothing, wherever its entry points.
        if (c.entry.data_length == 0) continue;
        const long at = entry_file_offset(c.entry);
        FUZZ_CHECK(at >= character_data_offset(ch.char_index));
        FUZZ_CHECK(at + c.entry.data_length <=
                   character_data_offset(ch.char_index) + GLYPH_DATA_SIZE);
        FUZZ_CHECK(at + c.entry.data_length <= long(file.size()));
        FUZZ_CHECK(std::memcmp(c.points.data(), &file[size_t(at)], c.entry.data_length) == 0);
    }
}

void read_all(const std::vector<uint8_t>& file, int focus) {
    std::vector<font_character> all;
    font_file_error error;
    if (read_font_file(file.data(), file.size(), all, error)) {
        FUZZ_CHECK(all.size() == size_t(DIRECTORY_BLOCKS));
        for (size_t k = 0; k < all.size(); ++k) {
            FUZZ_CHECK(all[k].char_index == int(k));
            check_character(all[k], file);
        }
    } else {
        FUZZ_CHECK(!error.reason.empty());
        FUZZ_CHECK(error.char_index >= -1 && error.char_index < DIRECTORY_BLOCKS);
        FUZZ_CHECK(!describe_font_error("f", error).empty());
    }
    if (focus < 0) return;
    font_file_error ferr;
    if (!check_font_file_size(file.size(), ferr)) return;
    font_character one;
    if (!read_font_character(file.data(), file.size(), focus, one, ferr)) return;
    check_character(one, file);
    glyph_contours shapes;
    for (const font_contour& c : one.contours) shapes.push_back(c.points);
    const int code = code_of_char_index(focus);
    const auto unicode = unicode_of_code(code);
    for (const std::string& doc :
         {svg_document(shapes, true), glif_document(shapes, default_glyph_name(code, unicode),
                                                    unicode, DEFAULT_BASELINE_ROW)}) {
        FUZZ_CHECK(!doc.empty());
        // Every coordinate written is a finite number.
        FUZZ_CHECK(doc.find("nan") == std::string::npos && doc.find("inf") == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if ((data[0] & 1) == 0 || size < 5) {
        read_all(std::vector<uint8_t>(data + 1, data + size), -1);
        return 0;
    }
    const int k = fuzz::get_u16(data + 1) % DIRECTORY_BLOCKS;
    long end = character_data_offset(k) + fuzz::get_i16(data + 3);
    if (end < 0) end = 0;
    if (end > FONT_FILE_MAX_SIZE + 64) end = FONT_FILE_MAX_SIZE + 64;
    // The fresh directory is made once; the buffer keeps its capacity.
    static const std::vector<uint8_t> fresh = fresh_font_file();
    static std::vector<uint8_t> file;
    file.assign(fresh.begin(), fresh.end());
    file.resize(size_t(end > long(file.size()) ? end : long(file.size())), 0);
    const uint8_t* rest = data + 5;
    size_t left = size - 5;
    const size_t block = left < size_t(DIRECTORY_BLOCK_SIZE) ? left : size_t(DIRECTORY_BLOCK_SIZE);
    std::memcpy(&file[size_t(directory_block_offset(k))], rest, block);
    rest += block;
    left -= block;
    const size_t area = size_t(character_data_offset(k));
    if (area < file.size()) {
        const size_t n = left < file.size() - area ? left : file.size() - area;
        std::memcpy(&file[area], rest, n);
    }
    file.resize(size_t(end));
    read_all(file, k < int(file.size() / DIRECTORY_BLOCK_SIZE) ? k : -1);
    return 0;
}
