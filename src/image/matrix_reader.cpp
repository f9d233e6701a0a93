// Reading a dot-matrix file: 4 header bytes that are never read, then 256
// records of 32 bytes, record y being grid row y with the most significant
// bit of byte j at x = 8 * j.
#include <cstring>

#include "image/matrix.h"

namespace {
constexpr int RECORD_BYTES = 32;
constexpr int RECORDS = 256;
}  // namespace

MatrixRead read_matrix(FILE* file, uint8_t* bitmap) {
    if (std::fseek(file, MATRIX_DATA_OFFSET, SEEK_SET) != 0) return MatrixRead::SeekFailed;

    // The records are gathered first so a file that ends early changes
    // nothing in the bitmap.
    static uint8_t records[RECORDS][RECORD_BYTES];
    for (int y = 0; y < RECORDS; ++y) {
        // Bytes missing from a partial last record are no ink.
        std::memset(records[y], 0, RECORD_BYTES);
        if (std::fread(records[y], 1, RECORD_BYTES, file) == 0) return MatrixRead::Short;
    }

    // Column by column, so the bitmap is written in its own order.
    for (int x = 0; x < 256; ++x) {
        const int byte = x >> 3;
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        uint8_t* column = bitmap + x * 256;
        for (int y = 0; y < RECORDS; ++y) column[y] = (records[y][byte] & bit) ? 1 : 0;
    }
    return MatrixRead::Ok;
}
