/*
 * Packs the grid, stored column by column with a byte a cell, into rows of 32 bytes with the
 * leftmost cell in the top bit. The two forms have opposite polarity: ink is a set bit in the
 * matrix and a clear bit in the PNG.
 */
#include "tool/grid_outputs.h"

#include <png.h>

// Cell x = 10, y = 3 lands in byte 4 + 96 + 1 = 101 under the mask 0x80 >> 2 = 0x20.
std::vector<uint8_t> matrix_bytes(const uint8_t* bitmap) {
    std::vector<uint8_t> out(4 + 256 * 32, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (bitmap[x * 256 + y] & 1)
                out[size_t(4 + y * 32 + x / 8)] |= uint8_t(0x80 >> (x % 8));
    return out;
}

namespace {

void append_png(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

}  // namespace

bool grid_png_bytes(const uint8_t* bitmap, std::string& out) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // An error in a later libpng call jumps back here, so this branch cleans up for those too.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, append_png, nullptr);
    png_set_IHDR(png, info, 256, 256, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < 256; ++y) {
        // One bit a pixel, white 1: ink is a clear bit.
        png_byte row[32];
        for (int j = 0; j < 32; ++j) row[j] = 0xFF;
        for (int x = 0; x < 256; ++x)
            if (bitmap[x * 256 + y] & 1) row[x / 8] &= png_byte(~(0x80 >> (x % 8)));
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Handed over only once the picture is complete, so a failure leaves out as it was.
    out = std::move(bytes);
    return true;
}
