// Reading a dot-matrix file: 4 header bytes that are never read, then 256
// records of 32 bytes, record y being grid row y with the most significant
// bit of byte j at x = 8 * j.
#include <bit>
#include <cstdint>
#include <cstring>

#include "image/matrix_reader.h"

namespace {
constexpr int RECORD_BYTES = 32;
constexpr int RECORDS = 256;
}  // namespace

MatrixRead read_matrix(FILE* file, uint8_t* bitmap) {
    if (std::fseek(file, MATRIX_DATA_OFFSET, SEEK_SET) != 0) return MatrixRead::SeekFailed;

    // The records are gathered first, in one read, so a file that ends early
    // changes nothing in the bitmap. The last record may be partial (its
    // missing bytes are no ink); any other missing is a short file.
    static uint8_t records[RECORDS][RECORD_BYTES];
    std::memset(records, 0, sizeof records);
    if (std::fread(records, 1, sizeof records, file) <= size_t(RECORDS - 1) * RECORD_BYTES)
        return MatrixRead::Short;

    // Eight rows at a time: byte j of the eight records, as the bytes of one
    // word, holds in its bit 7 - b the cells (8j + b, y0 .. y0 + 7), which
    // lie next to each other in the bitmap's column.
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t LOW_BITS = 0x0101010101010101ull;
    for (int y0 = 0; y0 < RECORDS; y0 += 8)
        for (int j = 0; j < RECORD_BYTES; ++j) {
            uint64_t rows = 0;
            for (int k = 0; k < 8; ++k) rows |= uint64_t(records[y0 + k][j]) << (8 * k);
            for (int b = 0; b < 8; ++b) {
                const uint64_t cells = (rows >> (7 - b)) & LOW_BITS;
                std::memcpy(bitmap + (8 * j + b) * 256 + y0, &cells, 8);
            }
        }
    return MatrixRead::Ok;
}
