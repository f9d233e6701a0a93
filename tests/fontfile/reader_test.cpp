// Reading font outline files back and telling bad ones apart.
#include "font_fixture.h"
#include "fontfile/font_reader.h"

using namespace font_test;

namespace {

// Both tests that start from real saves share this file. Its two codes sit far apart: index is
// code - 8801, so 8905 is 104 and 9184 is 383, the last of the 384.
class FontReader : public ScratchDir {
  protected:
    // A file holding {10, 20} at 8905 and {8, 12, 0} at 9184.
    std::vector<uint8_t> sample() {
        std::string file = fresh();
        std::string reason;
        set_library({10, 20});
        EXPECT_TRUE(write_font_character(file, char_index_of(8905), library, reason));
        // 9184 has to be saved last: the read-back test compares its contours with slot_points, so
        // the library must still hold these three.
        set_library({8, 12, 0});
        EXPECT_TRUE(write_font_character(file, char_index_of(9184), library, reason));
        return read_bytes(file);
    }
};

TEST_F(FontReader, SavedLibraryReadsBackContourByContour) {
    std::vector<uint8_t> bytes = sample();
    std::vector<font_character> all;
    font_file_error error;
    ASSERT_TRUE(read_font_file(bytes.data(), bytes.size(), all, error)) << error.reason;
    ASSERT_EQ(all.size(), 384u);
    int with_contours = 0;
    // Codes never saved still come back as characters, only with no contours, so of the 384 just
    // the two saved ones count.
    for (const font_character& ch : all) with_contours += !ch.contours.empty();
    EXPECT_EQ(with_contours, 2);

    const font_character& last = all[383];
    // An assertion that stops the test, since the loop below indexes contours 0 to 2 unchecked.
    ASSERT_EQ(last.contours.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        const font_contour& c = last.contours[size_t(n - 1)];
        std::vector<uint8_t> got;
        for (const control_point& p : c.points) got.insert(got.end(), {p.kind, p.x, p.y});
        EXPECT_EQ(got, slot_points(n)) << n;
    }
    // Index 383 is the eighth 2,048-byte area of its 16,384-byte page, so it starts at 7 * 2048 =
    // 14336; the contours of 8 and 12 points before this one take 3 bytes a point, 24 + 36 = 60.
    EXPECT_EQ(last.contours[2].entry.data_offset, 14336 + 60);
    EXPECT_EQ(all[104].contours.at(1).entry.data_length, 60);
}

// Each case spoils its own copy of one good file, so a refusal comes from that change alone.
// Entries are 12 bytes: the length is at byte 0, the page at 8 and the offset at 10, so k + 12 and
// k + 22 are the second entry's length and offset. An offset of 2000 plus its 60 bytes ends at
// 2060, past 2,048.
TEST_F(FontReader, BadFilesAreRefusedWithTheCodeAndReason) {
    const std::vector<uint8_t> good = sample();
    const size_t block = 104 * 512;  // 8905
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&, size_t block);
        int char_index;  // -1: the file as a whole
        const char* reason_part;
    } cases[] = {
        {"short", [](std::vector<uint8_t>& b, size_t) { b.resize(196607); }, -1, "too short"},
        {"too long", [](std::vector<uint8_t>& b, size_t) { b.resize(983041); }, -1, "longer"},
        {"length not a multiple of 3",
         [](std::vector<uint8_t>& b, size_t k) { put_word(&b[k + 12], 59); }, 104, "multiple of 3"},
        {"data before the area", [](std::vector<uint8_t>& b, size_t k) { put_word(&b[k + 8], 24); },
         104, "outside"},
        {"data past the 2,048 bytes",
         [](std::vector<uint8_t>& b, size_t k) { put_word(&b[k + 22], 2000); }, 104, "outside"},
        {"data past the end of the file",
         [](std::vector<uint8_t>& b, size_t) { b.resize(409600 + 80); }, 104, "end of the file"},
        {"no end mark",
         [](std::vector<uint8_t>& b, size_t k) {
             // Page 25 in word 4 of each six makes 42 empty entries at 8905's own page, leaving
             // the missing end mark as the fault.
             for (int w = 0; w < 256; ++w) put_word(&b[k + 2 * size_t(w)], w % 6 == 4 ? 25 : 0);
         },
         104, "end mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes, block);
        std::vector<font_character> all;
        font_file_error error;
        ASSERT_FALSE(read_font_file(bytes.data(), bytes.size(), all, error));
        EXPECT_EQ(error.char_index, c.char_index);
        EXPECT_NE(error.reason.find(c.reason_part), std::string::npos) << error.reason;
        std::string line = describe_font_error("f.e00", error);
        // rfind from position 0 matches only at the start, so this checks the prefix: a code is
        // named only when the error belongs to one character.
        EXPECT_EQ(line.rfind(c.char_index < 0 ? "f.e00: " : "f.e00: code 8905: ", 0), 0u) << line;
    }
}

// 42 zero-length entries fill the block up to the end mark in word 252.
TEST_F(FontReader, FullBlockWithEndMarkInItsLastPlaceIsAccepted) {
    std::vector<uint8_t> bytes = fresh_font_file();
    for (int i = 0; i < 42; ++i) {
        put_word(&bytes[12 * size_t(i)], 0);
        for (int w = 1; w < 4; ++w) put_word(&bytes[12 * size_t(i) + 2 * size_t(w)], 0);
        // Page 12 is where character 0's data starts: 12 * 16384 = 196608, right behind the 384
        // blocks of 512 bytes.
        put_word(&bytes[12 * size_t(i) + 8], 12);
        put_word(&bytes[12 * size_t(i) + 10], 0);
    }
    font_character ch;
    font_file_error error;
    ASSERT_TRUE(read_font_character(bytes.data(), bytes.size(), 0, ch, error)) << error.reason;
    EXPECT_EQ(ch.contours.size(), 42u);
    // 42 entries end at byte 504, and the 8 bytes left cannot hold another 12-byte entry, so the
    // reader has to refuse here and not run on into the next block.
    put_word(&bytes[504], 0);  // word 252 no longer an end mark
    EXPECT_FALSE(read_font_character(bytes.data(), bytes.size(), 0, ch, error));
}

}  // namespace
