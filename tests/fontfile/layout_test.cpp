// Byte layout of saved characters: directory blocks, entries and data.
#include <sys/stat.h>

#include <algorithm>

#include "font_fixture.h"
#include "fontfile/font_reader.h"

using namespace font_test;

namespace {

class FontLayout : public ScratchDir {
  protected:
    // Saves the current library at code into file and returns the file's bytes.
    std::vector<uint8_t> save_at(const std::string& file, int code) {
        std::string reason;
        EXPECT_TRUE(write_font_character(file, char_index_of(code), library, reason)) << reason;
        return read_bytes(file);
    }
    static void expect_entry(const std::vector<uint8_t>& bytes, size_t block, int i,
                             uint16_t length, uint16_t page, uint16_t offset) {
        size_t at = block + 12 * size_t(i);
        EXPECT_EQ(word_at(bytes, at), length) << "entry " << i;
        EXPECT_EQ(word_at(bytes, at + 2), 0) << "entry " << i;
        EXPECT_EQ(word_at(bytes, at + 4), 0) << "entry " << i;
        EXPECT_EQ(word_at(bytes, at + 6), 0) << "entry " << i;
        EXPECT_EQ(word_at(bytes, at + 8), page) << "entry " << i;
        EXPECT_EQ(word_at(bytes, at + 10), offset) << "entry " << i;
    }
    // Every word of the block from word `from` on is END_MARK.
    static void expect_marks_from(const std::vector<uint8_t>& bytes, size_t block, int from) {
        for (int w = from; w < 256; ++w)
            ASSERT_EQ(word_at(bytes, block + 2 * size_t(w)), END_MARK) << "word " << w;
    }
};

TEST_F(FontLayout, FreshFileIsTheDirectoryOfEndMarksAndIsLeftAloneOnceThere) {
    std::string file = fresh();
    std::vector<uint8_t> bytes = read_bytes(file);
    ASSERT_EQ(bytes.size(), 196608u);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        ASSERT_EQ(bytes[i], 0xFE) << i;
        ASSERT_EQ(bytes[i + 1], 0xFF) << i;
    }
    bytes[100] = 7;
    write_bytes(file, bytes);
    bool created = true;
    std::string reason;
    EXPECT_TRUE(create_font_file_if_missing(file, created, reason));
    EXPECT_FALSE(created);
    EXPECT_EQ(read_bytes(file), bytes);
}

// One contour of 5 points at the first, a middle and the last code.
TEST_F(FontLayout, SingleContourLandsAtTheCodesBlockAndArea) {
    struct Case {
        int code;
        size_t block;
        size_t data;
        uint16_t page, offset;
    } cases[] = {
        {8801, 0, 196608, 12, 0},
        {8905, 53248, 409600, 25, 0},
        {9184, 196096, 980992, 59, 14336},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string file = fresh(std::string("f").append(std::to_string(c.code)));
        set_library({5});
        std::vector<uint8_t> bytes = save_at(file, c.code);
        ASSERT_EQ(bytes.size(), c.data + 15);  // the file ends at the character's data
        expect_entry(bytes, c.block, 0, 15, c.page, c.offset);
        expect_marks_from(bytes, c.block, 6);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(c.data), bytes.end()), slot_points(1));
        // Every other block is still fresh, and the gap in front of the data is zero.
        for (size_t i = 0; i < 196608; i += 2) {
            if (i >= c.block && i < c.block + 512) continue;
            ASSERT_EQ(word_at(bytes, i), END_MARK) << i;
        }
        for (size_t i = 196608; i < c.data; ++i) ASSERT_EQ(bytes[i], 0) << i;
    }
}

TEST_F(FontLayout, TwoContoursAt8905FollowEachOther) {
    std::string file = fresh();
    set_library({10, 20});
    std::vector<uint8_t> bytes = save_at(file, 8905);
    expect_entry(bytes, 53248, 0, 30, 25, 0);
    expect_entry(bytes, 53248, 1, 60, 25, 30);
    expect_marks_from(bytes, 53248, 12);
    std::vector<uint8_t> want = slot_points(1);
    std::vector<uint8_t> second = slot_points(2);
    want.insert(want.end(), second.begin(), second.end());
    ASSERT_EQ(bytes.size(), 409600u + 90);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 409600, bytes.end()), want);
}

// An empty slot standing last still gets its entry, at the running offset.
TEST_F(FontLayout, EmptySlotLastGetsAZeroLengthEntry) {
    std::string file = fresh();
    set_library({8, 12, 0});
    std::vector<uint8_t> bytes = save_at(file, 8812);  // char_index 11: page 13, offset 3 * 2048
    size_t block = 11 * 512;
    expect_entry(bytes, block, 0, 24, 13, 6144);
    expect_entry(bytes, block, 1, 36, 13, 6168);
    expect_entry(bytes, block, 2, 0, 13, 6204);
    expect_marks_from(bytes, block, 18);
    EXPECT_EQ(bytes.size(), 196608u + 11 * 2048 + 60);
}

TEST_F(FontLayout, SavingAgainWithFewerContoursLeavesOnlyTheNewEntries) {
    std::string file = fresh();
    set_library({10, 20, 30});
    std::vector<uint8_t> first = save_at(file, 9001);
    set_library({4});
    std::vector<uint8_t> second = save_at(file, 9001);
    size_t block = 200 * 512;
    size_t data = 196608 + 200 * 2048;
    expect_entry(second, block, 0, 12, 37, 0);
    expect_marks_from(second, block, 6);
    // The old data behind the new total stay, unreferenced; the file keeps its length.
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(std::vector<uint8_t>(second.begin() + long(data), second.begin() + long(data) + 12),
              slot_points(1));
    EXPECT_TRUE(std::equal(second.begin() + long(data) + 12, second.end(),
                           first.begin() + long(data) + 12));
}

TEST_F(FontLayout, EmptyLibraryWritesABlockWithoutContours) {
    std::string file = fresh();
    set_library({6});
    save_at(file, 8803);
    set_library({});
    std::vector<uint8_t> bytes = save_at(file, 8803);
    expect_marks_from(bytes, 2 * 512, 0);
    EXPECT_EQ(bytes.size(), 196608u + 2 * 2048 + 18);

    std::string other = fresh("other");
    bytes = save_at(other, 9184);
    EXPECT_EQ(bytes, fresh_font_file());  // nothing is written behind the directory
}

TEST_F(FontLayout, SavingOneCodeKeepsTheOthersAndThePermissionBits) {
    std::string file = fresh();
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    set_library({3, 4});
    std::vector<uint8_t> before = save_at(file, 8801);
    set_library({7});
    std::vector<uint8_t> after = save_at(file, 8802);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 512, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 196608, before.end(), after.begin() + 196608));
    expect_entry(after, 512, 0, 21, 12, 2048);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary file is left beside it, only the saves' lock file.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".foutline.e00.glyphed-lock", "foutline.e00"}));
}

// A file cut short inside its directory (a creation that never finished)
// is completed with end marks, not with zero words that would read as entries.
TEST_F(FontLayout, FileCutShortInsideTheDirectoryIsCompletedWithEndMarks) {
    std::string file = fresh();
    std::vector<uint8_t> cut = read_bytes(file);
    cut.resize(1001);
    // The bytes that were there stay: 8801 holds a contour of no points.
    const uint8_t empty_contour[12] = {0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    std::copy(std::begin(empty_contour), std::end(empty_contour), cut.begin());
    write_bytes(file, cut);
    set_library({4});
    std::vector<uint8_t> bytes = save_at(file, 8905);
    EXPECT_TRUE(std::equal(std::begin(empty_contour), std::end(empty_contour), bytes.begin()));
    for (size_t i = 12; i < 196608; i += 2) {
        if (i >= 53248 && i < 53248 + 512) continue;
        ASSERT_EQ(word_at(bytes, i), END_MARK) << i;
    }
    expect_entry(bytes, 53248, 0, 12, 25, 0);
    EXPECT_EQ(bytes.size(), 409600u + 12);
}

// A full library (every slot at its most points) at the first and the last
// character: it fits the area, reads back whole, and the neighbour's area
// and block stay as they were.
TEST_F(FontLayout, FullLibraryFitsTheCharactersAreaAtBothEnds) {
    set_library({80, 80, 80, 80, 80, 80, 80, 80});
    for (int char_index : {0, DIRECTORY_BLOCKS - 1}) {
        std::vector<uint8_t> bytes = fresh_font_file();
        bytes.resize(size_t(FONT_FILE_MAX_SIZE), 0x5A);
        const std::vector<uint8_t> before = bytes;
        ASSERT_TRUE(place_character(bytes, char_index, library)) << char_index;
        ASSERT_EQ(bytes.size(), before.size());
        font_character c;
        font_file_error error;
        ASSERT_TRUE(read_font_character(bytes.data(), bytes.size(), char_index, c, error))
            << error.reason;
        ASSERT_EQ(c.contours.size(), size_t(LIBRARY_SLOTS));
        for (int n = 1; n <= LIBRARY_SLOTS; ++n)
            EXPECT_EQ(c.contours[size_t(n - 1)].points.size(), 80u) << n;
        const int neighbour = char_index == 0 ? 1 : char_index - 1;
        const auto area = [&](const std::vector<uint8_t>& b) {
            const auto at = b.begin() + character_data_offset(neighbour);
            return std::vector<uint8_t>(at, at + GLYPH_DATA_SIZE);
        };
        EXPECT_EQ(area(bytes), area(before)) << char_index;
        const auto block = bytes.begin() + directory_block_offset(neighbour);
        EXPECT_TRUE(std::equal(block, block + DIRECTORY_BLOCK_SIZE,
                               before.begin() + directory_block_offset(neighbour)));
    }
}

// Entries and points that would reach into another character's area are
// refused and leave the file as it was; what just fits is written.
TEST(CharacterArea, WriterRefusesWhatDoesNotFitTheArea) {
    struct Entry {
        long from;  // offset from the character's area start
        uint16_t length;
    };
    struct Case {
        const char* name;
        int char_index;
        std::vector<Entry> entries;
        size_t data_size;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"the whole area", 5, {{0, 2046}}, 2048, true},
        {"the whole last area", DIRECTORY_BLOCKS - 1, {{0, 1023}, {1023, 1023}}, 2046, true},
        {"no entries", 7, {}, 0, true},
        {"one byte too many points", 5, {{0, 2048}}, 2049, false},
        {"entry past the area's end, into the next page", 7, {{2046, 3}}, 3, false},
        {"entry in the character before", 8, {{-3, 3}}, 3, false},
        {"more entries than a block holds", 2,
         std::vector<Entry>(size_t(MAX_DIRECTORY_ENTRIES + 1), Entry{0, 0}), 0, false},
    };
    for (const Case& c : cases) {
        std::vector<directory_entry> entries;
        for (const Entry& e : c.entries) {
            const long at = character_data_offset(c.char_index) + e.from;
            entries.push_back({e.length,
                               {0, 0, 0},
                               uint16_t(at / DATA_PAGE_SIZE),
                               uint16_t(at % DATA_PAGE_SIZE)});
        }
        const std::vector<uint8_t> data(c.data_size, 0x21);
        std::vector<uint8_t> bytes = fresh_font_file();
        const std::vector<uint8_t> before = bytes;
        EXPECT_EQ(
            place_character_data(bytes, c.char_index, entries.data(), int(entries.size()), data),
            c.fits)
            << c.name;
        if (!c.fits) {
            EXPECT_EQ(bytes, before) << c.name;
            continue;
        }
        font_character read;
        font_file_error error;
        EXPECT_TRUE(read_font_character(bytes.data(), bytes.size(), c.char_index, read, error))
            << c.name << ": " << error.reason;
        EXPECT_EQ(read.contours.size(), entries.size()) << c.name;
    }
}

TEST(CharacterCodes, RowsAndColumnsWithABlockOfTheirOwn) {
    struct Case {
        int code;
        bool valid;
    } cases[] =
        {
            {8801, true},  {8894, true},   {8901, true},  {9184, true},
            {8800, false}, {8895, false},  {8899, false}, {8701, false},
            {9201, false}, {9185, false},  {9194, false},  // past the 384th block: would land in the data area
            {0, false},    {-8801, false},
        };
    for (const Case& c : cases) EXPECT_EQ(valid_char_code(c.code), c.valid) << c.code;
}

}  // namespace
