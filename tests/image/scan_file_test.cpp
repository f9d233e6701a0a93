// Reading the header of a one-bit scan and refusing files whose rows could
// not be read inside their bounds.
#include <gtest/gtest.h>

#include "image/scan_file.h"
#include "image/scan_test_util.h"
#include "support/bmp_fixtures.h"

using namespace bmp_fixtures;
using image_test::OpenScan;

TEST(ScanHeader, UsualHeaderGivesOffset62AndRoundedRows) {
    OpenScan s(blank_bmp(100, 7));
    ASSERT_EQ(s.check, ScanCheck::Ok);
    EXPECT_EQ(s.scan.pixel_data_offset, 62);
    EXPECT_EQ(s.scan.row_bits, 128);
    EXPECT_EQ(row_bytes(s.scan), 16);
    EXPECT_EQ(s.scan.image_height, 7);
}

TEST(ScanHeader, OnlyTheLow16BitsOfWidthAndHeightCount) {
    OpenScan s(with_fields(blank_bmp(64, 5), 0x00070040, 0x12340005));
    ASSERT_EQ(s.check, ScanCheck::Ok);
    EXPECT_EQ(s.scan.row_bits, 64);
    EXPECT_EQ(s.scan.image_height, 5);
}

TEST(ScanHeader, PixelDataStartRightBehindTheWhiteWordWhateverThePaletteOrder) {
    std::vector<uint8_t> b = blank_bmp(32, 4);
    put32(b, 54, 0x00FFFFFF);
    put32(b, 58, 0);
    OpenScan s(b);
    ASSERT_EQ(s.check, ScanCheck::Ok);
    EXPECT_EQ(s.scan.pixel_data_offset, 58);
}

// The white word is looked for in the first 64 KiB, on 4-byte steps from
// byte 26: found there as ever, past there (or off the steps) not at all.
TEST(ScanHeader, WhiteWordIsLookedForInTheFirst64KiBOnly) {
    struct Case {
        long white_at;  // -1: none
        long offset;    // the file size: none found
    } cases[] = {
        {65530, 65534},              // the last word inside
        {65534, -1},                 // reaches past the end of the search
        {70002, -1},    {5000, -1},  // between the steps
        {-1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.white_at);
        std::vector<uint8_t> b = without_white(blank_bmp(32, 2));
        b.resize(80000, 0);
        if (c.white_at >= 0) put32(b, size_t(c.white_at), 0x00FFFFFF);
        OpenScan s(b);
        // No white word: the rows would start at the end of the file.
        EXPECT_EQ(s.check, c.offset < 0 ? ScanCheck::Truncated : ScanCheck::Ok);
        EXPECT_EQ(s.scan.pixel_data_offset, c.offset < 0 ? 80000 : c.offset);
    }
}

TEST(ScanHeader, RowsAreStoredBottomUp) {
    // Ink on the top row only: it is the last stored row.
    OpenScan s(make_bmp(32, 3, [](int x, int y) { return y == 0 && x == 1; }));
    ASSERT_EQ(s.check, ScanCheck::Ok);
    EXPECT_EQ(stored_row_offset(s.scan, 0), 62 + 2 * 4);
    ASSERT_TRUE(seek_image_row(s.scan, 0));
    read_next_row(s.scan);
    EXPECT_TRUE(row_pixel(row_buffer, 1));
    EXPECT_FALSE(row_pixel(row_buffer, 0));
}

TEST(ScanHeader, RefusesFilesWhoseRowsCannotBeReadInBounds) {
    const std::vector<uint8_t> good = blank_bmp(40, 6);  // 8 bytes a row
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ScanCheck expected;
    };
    const Case cases[] = {
        {"empty file", {}, ScanCheck::NoHeader},
        {"no height field", truncated(good, 24), ScanCheck::NoHeader},
        {"zero width", with_fields(good, 0, 6), ScanCheck::BadWidth},
        {"width -1 in the low 16 bits", with_fields(good, 0x0000FFFF, 6), ScanCheck::BadWidth},
        {"width 0x8000", with_fields(good, 0x00008000, 6), ScanCheck::BadWidth},
        {"zero height", with_fields(good, 40, 0), ScanCheck::BadHeight},
        {"negative height", with_fields(good, 40, uint32_t(-6)), ScanCheck::BadHeight},
        {"rows wider than 16 bits of pixels", with_fields(good, 32767, 6), ScanCheck::RowTooLong},
        {"last row one byte short", truncated(good, good.size() - 1), ScanCheck::Truncated},
        {"more rows than the file holds", with_fields(good, 40, 7), ScanCheck::Truncated},
        {"no white palette word", without_white(good), ScanCheck::Truncated},
    };
    for (const Case& c : cases) {
        OpenScan s(c.bytes);
        EXPECT_EQ(s.check, c.expected) << c.what;
    }
}

TEST(ScanHeader, WidestRowThatFitsSixteenBitsIsAccepted) {
    OpenScan s(blank_bmp(32736, 1));
    ASSERT_EQ(s.check, ScanCheck::Ok);
    EXPECT_EQ(s.scan.row_bits, 32736);
}
