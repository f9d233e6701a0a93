// Reading dot-matrix files: the bit order of a record, records the file
// holds only in part, and files too short to hold the records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "image/matrix_reader.h"
#include "support/glyph_fixtures.h"

namespace {

using namespace glyph_fixtures;

class MatrixReader : public ::testing::Test {
  protected:
    // Reads bytes as a file into bitmap, which starts out all 7 so that every
    // cell the reader writes shows.
    MatrixRead read(const std::vector<uint8_t>& bytes) {
        std::fill(bitmap.begin(), bitmap.end(), 7);
        FILE* f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        MatrixRead r = read_matrix(f, bitmap.data());
        std::fclose(f);
        return r;
    }

    std::vector<uint8_t> bitmap = std::vector<uint8_t>(CELLS);
};

std::vector<uint8_t> blank_file() { return std::vector<uint8_t>(4 + 256 * 32, 0); }

TEST_F(MatrixReader, BitsMapToCellsMostSignificantFirst) {
    struct Case {
        size_t offset;
        uint8_t byte;
        int x, y;
    } cases[] = {
        {4, 0x80, 0, 0}, {4 + 32 * 10 + 3, 0x01, 31, 10}, {4 + 32 * 255 + 31, 0x01, 255, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        std::vector<uint8_t> bytes = blank_file();
        bytes[0] = 0xFF;  // the header is never read
        bytes[c.offset] = c.byte;
        bytes.push_back(0xFF);  // nor anything past the last record
        ASSERT_EQ(read(bytes), MatrixRead::Ok);
        for (int x = 0; x < GRID; ++x)
            for (int y = 0; y < GRID; ++y)
                ASSERT_EQ(at(bitmap.data(), x, y), (x == c.x && y == c.y) ? 1 : 0) << x << "," << y;
    }
}

TEST_F(MatrixReader, RoundTripsTheFixtureWriter) {
    std::vector<uint8_t> glyph(CELLS);
    draw_busy_glyph(glyph.data());
    ASSERT_EQ(read(matrix_file_bytes(glyph.data())), MatrixRead::Ok);
    EXPECT_EQ(bitmap, glyph);
}

// A last record of only 5 bytes: its bytes are used and the missing ones are
// no ink, even where the record before had ink in those places.
TEST_F(MatrixReader, PartialLastRecordCountsMissingBytesAsNoInk) {
    std::vector<uint8_t> bytes = blank_file();
    for (int j = 0; j < 32; ++j) bytes[4 + 32 * 254 + j] = 0xFF;
    bytes[4 + 32 * 255 + 4] = 0x01;  // x = 39 of row 255
    bytes.resize(4 + 32 * 255 + 5);
    ASSERT_EQ(read(bytes), MatrixRead::Ok);
    for (int x = 0; x < GRID; ++x) {
        EXPECT_EQ(at(bitmap.data(), x, 254), 1) << x;
        EXPECT_EQ(at(bitmap.data(), x, 255), x == 39 ? 1 : 0) << x;
    }
}

// A read that delivers no byte at all is a format error and the bitmap is not
// touched: no half-read image is reported as read.
TEST_F(MatrixReader, FileEndingBeforeARecordFailsAndLeavesTheBitmap) {
    const size_t sizes[] = {0, 3, 4, 4 + 32 * 100, 4 + 32 * 255};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size, 0xFF);
        EXPECT_EQ(read(bytes), MatrixRead::Short);
        for (int i = 0; i < CELLS; ++i) ASSERT_EQ(bitmap[i], 7) << i;
    }
}

// A stream that cannot be positioned (a pipe) is refused before any read.
TEST_F(MatrixReader, UnseekableStreamFails) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* f = fdopen(fds[0], "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes = blank_file();
    ASSERT_EQ(write(fds[1], bytes.data(), 4096), 4096);
    close(fds[1]);
    std::fill(bitmap.begin(), bitmap.end(), 7);
    EXPECT_EQ(read_matrix(f, bitmap.data()), MatrixRead::SeekFailed);
    std::fclose(f);
    EXPECT_EQ(bitmap[0], 7);
}

}  // namespace
