#include "image/scan_file.h"

uint8_t row_buffer[ROW_BUFFER_SIZE];

namespace {

bool read_low_word(FILE* file, int16_t& value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, file) != 4) return false;
    value = int16_t(uint16_t(b[0] | (b[1] << 8)));
    return true;
}

}  // namespace

ScanCheck read_scan_header(FILE* file, ScanFile& scan) {
    scan = ScanFile{};
    scan.file = file;
    if (std::fseek(file, 0, SEEK_END) != 0) return ScanCheck::NoHeader;
    scan.file_size = std::ftell(file);
    if (scan.file_size < 0 || std::fseek(file, 18, SEEK_SET) != 0) return ScanCheck::NoHeader;
    if (!read_low_word(file, scan.width) || !read_low_word(file, scan.image_height))
        return ScanCheck::NoHeader;

    // The pixel data start right behind the white palette entry (blue, green,
    // red 255, reserved 0), or at the end of the file when there is none.
    // The palette of a 1-bit bitmap lies at the start of the file, so the
    // search ends at PALETTE_SEARCH_END: a huge file without the entry is
    // refused without being read.
    static uint8_t head[PALETTE_SEARCH_END];
    const size_t got = std::fread(head, 1, sizeof head - 26, file);
    scan.pixel_data_offset = scan.file_size;
    for (size_t at = 0; at + 4 <= got; at += 4)
        if (head[at] == 0xFF && head[at + 1] == 0xFF && head[at + 2] == 0xFF &&
            head[at + 3] == 0x00) {
            scan.pixel_data_offset = long(26 + at + 4);
            break;
        }

    if (scan.width <= 0) return ScanCheck::BadWidth;
    if (scan.image_height <= 0) return ScanCheck::BadHeight;
    const long bits = (long(scan.width) + 31) / 32 * 32;
    if (bits > INT16_MAX || bits / 8 > ROW_BUFFER_SIZE) return ScanCheck::RowTooLong;
    scan.row_bits = int16_t(bits);
    const long long end =
        (long long)scan.pixel_data_offset + (long long)scan.image_height * (bits / 8);
    if (end > scan.file_size) return ScanCheck::Truncated;
    return ScanCheck::Ok;
}

const char* describe_scan_check(ScanCheck check) {
    switch (check) {
        case ScanCheck::Ok:
            return "ok";
        case ScanCheck::NoHeader:
            return "too short for a bitmap header";
        case ScanCheck::BadWidth:
            return "width is zero or negative";
        case ScanCheck::BadHeight:
            return "height is zero or negative";
        case ScanCheck::RowTooLong:
            return "rows are too wide";
        case ScanCheck::Truncated:
            return "file is shorter than its pixel rows";
    }
    return "unknown";
}

long stored_row_offset(const ScanFile& scan, int y) {
    return scan.pixel_data_offset + long(scan.image_height - 1 - y) * row_bytes(scan);
}

bool seek_image_row(const ScanFile& scan, int y) {
    return std::fseek(scan.file, stored_row_offset(scan, y), SEEK_SET) == 0;
}

void read_next_row(const ScanFile& scan) {
    // A read that delivers nothing writes nothing: the previous row repeats.
    std::fread(row_buffer, 1, size_t(row_bytes(scan)), scan.file);
}
