// BMP of 4, 8, 16, 24 or 32 bits per pixel: the header is checked here (the
// known header sizes, depth, compression, that the file holds every row),
// then stb_image reads the pixels (palettes, bit fields, either row order).
#include <stb/stb_image.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "image/picture_bmp.h"

namespace {
// Little-endian; the top byte is widened before its shift so that it cannot land in an int's sign
// bit.
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

// The size field at 14 tells the layout: the 12-byte header keeps the depth at 24, the longer ones
// at 28. The sniffer treats the answer 0 like a 1-bit file.
int bmp_bits_per_pixel(const uint8_t* head, size_t size) {
    if (size < 18 || head[0] != 'B' || head[1] != 'M') return 0;
    const uint32_t header = u32(head + 14);
    if (header == 12) return size >= 26 ? u16(head + 24) : 0;
    return size >= 30 ? u16(head + 28) : 0;
}

// Checks the header against the file size before stb_image decodes, then feeds the pixels to the
// reducer row by row.
bool read_bmp_picture(FILE* file, GreyReducer& out, std::string& error) {
    uint8_t h[54] = {};
    std::rewind(file);
    const size_t got = std::fread(h, 1, sizeof h, file);
    const uint32_t header = got >= 18 ? u32(h + 14) : 0;
    if (header != 12 && header != 40 && header != 56 && header != 108 && header != 124) {
        error = "unknown BMP header";
        return false;
    }
    if (got < 14 + (header == 12 ? 12u : 40u)) {
        error = "too short for a bitmap header";
        return false;
    }
    long width, height;
    int planes, bits;
    uint32_t compression = 0;
    if (header == 12) {
        width = u16(h + 18);
        height = u16(h + 20);
        planes = u16(h + 22);
        bits = u16(h + 24);
    } else {
        // Signed here, unlike the 12-byte header's 16-bit fields; a negative width is refused by
        // start().
        width = int32_t(u32(h + 18));
        height = int32_t(u32(h + 22));
        planes = u16(h + 26);
        bits = u16(h + 28);
        compression = u32(h + 30);
    }
    if (compression == 1 || compression == 2) {
        error = "RLE-compressed BMP files are not supported";
        return false;
    }
    if (planes != 1 || (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error = "BMP with " + std::to_string(bits) + " bits per pixel is not supported";
        return false;
    }
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) {
        error = "BMP compression " + std::to_string(compression) + " is not supported";
        return false;
    }
    // A negative height stores the rows top-down.
    if (height < 0) height = -height;
    // Limits the sides before they are multiplied below and before stb_image allocates its pixels.
    if (!out.start(width, height, error)) return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so 151 / 32 * 4 = 16 bytes.
    const long long stride = ((long long)width * bits + 31) / 32 * 4;
    const long long offset = u32(h + 10);
    if (offset < 14 + header || offset + stride * height > picture_file_size(file)) {
        error = "file is shorter than its pixel rows";
        return false;
    }
    std::rewind(file);
    int w = 0, hh = 0, n = 0;
    // Asking for 0 channels keeps the file's own count in n, which to_grey needs; the unique_ptr
    // frees the pixels on every return.
    std::unique_ptr<uint8_t, void (*)(void*)> pixels(stbi_load_from_file(file, &w, &hh, &n, 0),
                                                     stbi_image_free);
    if (!pixels || w != width || hh != height || n < 1 || n > 4) {
        error = std::string("BMP: ") + (pixels ? "header mismatch" : stbi_failure_reason());
        return false;
    }
    const size_t row = size_t(w) * size_t(n);
    for (long y = 0; y < height; ++y) {
        // stb_image hands the rows out top to bottom, the order push() needs.
        to_grey(pixels.get() + size_t(y) * row, n, w, out.row());
        out.push();
    }
    return true;
}
