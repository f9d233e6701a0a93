// Reading monochrome BMP scans: the few header fields the editor uses, the
// checks that keep every later read inside the file and inside row_buffer,
// and the bottom-up 1-bit rows.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int ROW_BUFFER_SIZE = 8192;
// The white palette entry is looked for in the file's first 64 KiB only.
constexpr long PALETTE_SEARCH_END = 65536;

// One stored row at a time; zeroed at every open, so bytes beyond a short
// row show black in the browse window.
extern uint8_t row_buffer[ROW_BUFFER_SIZE];

struct ScanFile {
    FILE* file = nullptr;
    int16_t width = 0;           // low 16 bits of the header field, signed
    int16_t image_height = 0;    // likewise
    int16_t row_bits = 0;        // width rounded up to a multiple of 32
    long pixel_data_offset = 0;  // right after the white palette word, else the file size
    long file_size = 0;
};

enum class ScanCheck {
    Ok,
    NoHeader,    // shorter than the width and height fields
    BadWidth,    // zero or negative
    BadHeight,   // zero or negative
    RowTooLong,  // a stored row would not fit row_buffer or 16 bits
    Truncated,   // the pixel rows reach past the end of the file
};

// Reads the header of an open file into scan (scan.file := file) and checks
// it. The file position afterwards is unspecified.
ScanCheck read_scan_header(FILE* file, ScanFile& scan);
// One-line English reason for a refused file (the tool prints it).
const char* describe_scan_check(ScanCheck check);

inline int row_bytes(const ScanFile& scan) { return scan.row_bits / 8; }
// File offset of the stored row that holds image row y (0 = top row).
long stored_row_offset(const ScanFile& scan, int y);
// Positions the file at image row y: the following reads go up the picture.
bool seek_image_row(const ScanFile& scan, int y);
// Reads the next stored row into row_buffer; a read that delivers nothing
// leaves row_buffer as it was.
void read_next_row(const ScanFile& scan);

inline bool row_pixel(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }
