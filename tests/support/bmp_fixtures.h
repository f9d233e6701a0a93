// One-bit BMP files for tests: the usual 62-byte header (14-byte file header,
// 40-byte information header, black and white palette entries), rows stored
// bottom-up and padded to 32 bits, a set bit being ink; variants with broken
// fields; and the sample scan of examples/scan.bmp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bmp_fixtures {

constexpr size_t HEADER_SIZE = 62;
constexpr size_t WIDTH_FIELD = 18;
constexpr size_t HEIGHT_FIELD = 22;
constexpr size_t WHITE_ENTRY = 58;

using Ink = std::function<bool(int x, int y)>;

inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline size_t row_bytes(int width) { return size_t((width + 31) / 32 * 4); }

// A width x height picture with ink where ink(x, y) holds (y = 0 is the top).
inline std::vector<uint8_t> make_bmp(int width, int height, const Ink& ink) {
    const size_t stride = row_bytes(width);
    std::vector<uint8_t> b(HEADER_SIZE + stride * size_t(height), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, HEADER_SIZE);
    put32(b, 14, 40);
    put32(b, WIDTH_FIELD, uint32_t(width));
    put32(b, HEIGHT_FIELD, uint32_t(height));
    b[26] = 1;  // planes
    b[28] = 1;  // bits per pixel
    put32(b, 34, uint32_t(stride * size_t(height)));
    put32(b, 38, 2835);
    put32(b, 42, 2835);
    put32(b, 46, 2);
    put32(b, WHITE_ENTRY, 0x00FFFFFF);  // index 0 black, index 1 white
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &b[HEADER_SIZE + size_t(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x)
            if (ink(x, y)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return b;
}

inline std::vector<uint8_t> blank_bmp(int width, int height) {
    return make_bmp(width, height, [](int, int) { return false; });
}

// The same file with other raw values in the width and height fields.
inline std::vector<uint8_t> with_fields(std::vector<uint8_t> b, uint32_t width, uint32_t height) {
    put32(b, WIDTH_FIELD, width);
    put32(b, HEIGHT_FIELD, height);
    return b;
}

// Without the white palette word (so no word up to the end may be one).
inline std::vector<uint8_t> without_white(std::vector<uint8_t> b) {
    put32(b, WHITE_ENTRY, 0);
    return b;
}

inline std::vector<uint8_t> truncated(std::vector<uint8_t> b, size_t size) {
    b.resize(size);
    return b;
}

inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

// ---- the sample scan ---------------------------------------------------------
//
// The glyph 中 drawn in a 512 x 512 square of glyph units and laid onto a
// 660 x 640 picture slightly slanted: glyph unit (gx, gy) lands on image pixel
// (60 + gx + 3 gy / 128, 50 + gy + 3 gx / 128). The frame corners of the
// square (top-left, bottom-left, bottom-right, top-right) are
// (60, 50), (72, 562), (584, 574), (572, 62).
constexpr int SCAN_WIDTH = 660;
constexpr int SCAN_HEIGHT = 640;
constexpr int16_t SCAN_CORNERS_X[4] = {60, 72, 584, 572};
constexpr int16_t SCAN_CORNERS_Y[4] = {50, 562, 574, 62};

struct Bar {
    int x0, y0, x1, y1;  // glyph units, x0 <= gx < x1, y0 <= gy < y1
};
// The box of 口 and the vertical stroke through it.
constexpr Bar SCAN_BARS[] = {
    {96, 128, 416, 168},  {96, 312, 416, 352}, {96, 128, 136, 352},
    {376, 128, 416, 352}, {236, 40, 276, 480},
};

inline bool scan_glyph_unit(int gx, int gy) {
    for (const Bar& b : SCAN_BARS)
        if (gx >= b.x0 && gx < b.x1 && gy >= b.y0 && gy < b.y1) return true;
    return false;
}

inline int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Image pixel back to glyph units: the inverse of the slant above, in integers.
inline bool scan_ink(int x, int y) {
    const int dx = x - 60, dy = y - 50;
    const int gx = floor_div(128 * (128 * dx - 3 * dy), 16375);
    const int gy = floor_div(128 * (128 * dy - 3 * dx), 16375);
    return scan_glyph_unit(gx, gy);
}

inline std::vector<uint8_t> sample_scan() { return make_bmp(SCAN_WIDTH, SCAN_HEIGHT, scan_ink); }

}  // namespace bmp_fixtures
