// Pictures of every kind the picture reader takes, written with the same
// libraries (libpng, libjpeg, libtiff) or by hand for the simple formats,
// from a grey picture in memory. Shared by the tests, the fuzz seeds and
// the benchmarks.
#pragma once

#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/bmp_fixtures.h"

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <jpeglib.h>
// clang-format on

namespace picture_fixtures {

using Bytes = std::vector<uint8_t>;

// Grey pixels, rows top-down.
struct Grey {
    int width = 0, height = 0;
    // One byte per pixel, 0 black and 255 white; the writers below rely on it holding width *
    // height bytes.
    std::vector<uint8_t> px;
    // Needs 0 <= x < width and 0 <= y < height. The operands are widened before multiplying, so
    // the index is not computed in int.
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// Calls f once per pixel with (column, row), top row first, and stores the results in that same
// order.
inline Grey grey_of(int width, int height, const std::function<uint8_t(int, int)>& f) {
    Grey g{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g.px[size_t(y) * size_t(width) + size_t(x)] = f(x, y);
    return g;
}

// The glyph 中 of the sample scan filling a size x size square.
inline bool glyph_ink(int x, int y, int size) {
    // Scales the pixel to the 512-unit square of the scan glyph, rounding down: with size 64, x =
    // 10 asks for unit 80. size must not be zero.
    return bmp_fixtures::scan_glyph_unit(x * 512 / size, y * 512 / size);
}
// Black on white.
inline Grey glyph_picture(int size) {
    return grey_of(size, size, [size](int x, int y) { return glyph_ink(x, y, size) ? 0 : 255; });
}
// The matching 1-bit BMP (a set bit is ink).
inline Bytes glyph_bmp(int size) {
    // Uses the same glyph_ink test as glyph_picture, so for equal sizes both have ink at the same
    // pixels.
    return bmp_fixtures::make_bmp(size, size,
                                  [size](int x, int y) { return glyph_ink(x, y, size); });
}

// ---- PNG -------------------------------------------------------------------

enum class PngKind { Grey8, Grey16, Rgb, Rgba, Palette, GreyInterlaced };

// Write callback for libpng, which hands over the file in pieces; each is appended to the Bytes
// registered as the io pointer in write_png.
inline void png_append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Encodes in memory: the kind chooses the colour type, depth and bytes per pixel, the grey values
// are expanded into one buffer, and libpng writes that buffer through png_append. A libpng error
// gives an empty result.
inline Bytes write_png(const Grey& g, PngKind kind = PngKind::Grey8) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, so this must be set up
    // before the calls that may fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, png_append, nullptr);
    // The defaults serve Grey8 and GreyInterlaced. channels really counts bytes per pixel, which
    // is why Grey16 has 2 with a single sample, and why Palette keeps 1 for its index.
    int type = PNG_COLOR_TYPE_GRAY, depth = 8, channels = 1;
    switch (kind) {
        case PngKind::Grey16:
            depth = 16, channels = 2;
            break;
        case PngKind::Rgb:
            type = PNG_COLOR_TYPE_RGB, channels = 3;
            break;
        case PngKind::Rgba:
            type = PNG_COLOR_TYPE_RGBA, channels = 4;
            break;
        case PngKind::Palette:
            type = PNG_COLOR_TYPE_PALETTE;
            break;
        default:
            break;
    }
    png_set_IHDR(png, info, png_uint_32(g.width), png_uint_32(g.height), depth, type,
                 kind == PngKind::GreyInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (kind == PngKind::Palette) {
        // Index i is grey 255 - i: the picture's values mapped backwards.
        for (int i = 0; i < 256; ++i)
            palette[i].red = palette[i].green = palette[i].blue = png_byte(255 - i);
        png_set_PLTE(png, info, palette, 256);
    }
    // Writes the chunks that precede the image data, so the header and palette have to be set by
    // now.
    png_write_info(png, info);
    // Gives 7 passes for Adam7 and 1 otherwise. It also makes libpng pick each pass's pixels out
    // of full-width rows, so the rows need no rearranging here.
    const int passes = png_set_interlace_handling(png);
    // The whole picture is kept because an interlaced write goes through the rows again in each
    // pass.
    std::vector<png_byte> rows(size_t(g.width) * size_t(channels) * size_t(g.height));
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            // First byte of the pixel: in an RGB picture 10 wide, (2, 1) starts at (10 + 2) * 3 =
            // 36.
            png_byte* p = &rows[(size_t(y) * size_t(g.width) + size_t(x)) * size_t(channels)];
            const uint8_t v = g.at(x, y);
            switch (kind) {
                // PNG stores 16-bit samples high byte first, so the grey is in p[0]. A value of
                // 0xFF becomes 0xFFA5, and a reader that took the low byte would get 0xA5.
                case PngKind::Grey16:
                    p[0] = v, p[1] = uint8_t(v ^ 0x5A);  // the low byte is noise
                    break;
                case PngKind::Rgb:
                    p[0] = p[1] = p[2] = v;
                    break;
                // Black with alpha 255 - v laid on white gives v back: for v = 200 the alpha is
                // 55, which leaves 200 of the white's 255.
                case PngKind::Rgba:
                    // Opaque glyph; the paper is transparent black (white when laid on white).
                    p[0] = p[1] = p[2] = 0, p[3] = uint8_t(255 - v);
                    break;
                case PngKind::Palette:
                    // Undoes the backward palette: v = 200 is stored as index 55, whose entry is
                    // grey 255 - 55 = 200.
                    p[0] = uint8_t(255 - v);
                    break;
                default:
                    p[0] = v;
            }
        }
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < g.height; ++y)
            png_write_row(png, &rows[size_t(y) * size_t(g.width) * size_t(channels)]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- JPEG ------------------------------------------------------------------

enum class JpegKind { Grey, Colour, AdobeCmyk, Progressive };

// Compresses row by row into a buffer that libjpeg allocates, then copies it out. Colour and
// Progressive both take RGB input with three equal samples.
inline Bytes write_jpeg(const Grey& g, JpegKind kind = JpegKind::Grey, int quality = 90) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors. The standard one ends the process on a fatal error, so there is no failure result to
    // check for.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // A null pointer with size 0 makes libjpeg allocate the buffer and grow it as needed; mem and
    // size hold the final values only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(g.width);
    c.image_height = JDIMENSION(g.height);
    const int channels = kind == JpegKind::Grey ? 1 : kind == JpegKind::AdobeCmyk ? 4 : 3;
    c.input_components = channels;
    c.in_color_space = kind == JpegKind::Grey        ? JCS_GRAYSCALE
                       : kind == JpegKind::AdobeCmyk ? JCS_CMYK
                                                     : JCS_RGB;
    // Chooses the defaults from in_color_space, so that must be set first, and the colour space,
    // progression and quality calls must follow or they would be overwritten.
    jpeg_set_defaults(&c);
    if (kind == JpegKind::AdobeCmyk) jpeg_set_colorspace(&c, JCS_YCCK);  // writes the Adobe marker
    // The scan script is built for the colour components chosen so far, so this comes after the
    // colour space is settled.
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(g.width) * size_t(channels));
    // jpeg_write_scanlines advances next_scanline, which is what moves this loop on.
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < g.width; ++x) {
            const uint8_t v = g.at(x, y);
            uint8_t* p = &row[size_t(x) * size_t(channels)];
            // Adobe CMYK is stored inverted: 255 is no ink. The grey is
            // carried by K alone.
            if (kind == JpegKind::AdobeCmyk)
                p[0] = p[1] = p[2] = 255, p[3] = v;
            else
                for (int i = 0; i < channels; ++i) p[i] = v;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    // Destroying the compressor does not release the memory destination's buffer; it belongs to
    // the caller and is freed once copied.
    std::free(mem);
    return out;
}

// ---- TIFF ------------------------------------------------------------------

enum class TiffKind {
    Grey8,        // strips of 16 rows, deflate
    OneStrip,     // a single uncompressed strip
    Tiled,        // 64 x 64 tiles
    Separate,     // RGB in separate planes
    BottomLeft,   // rows stored bottom-up, orientation tag says so
    MinIsWhite1,  // bilevel, 0 = white, fax-style
    Grey16,       // 16-bit samples
    Palette4,     // 4-bit palette
    Rotated,      // orientation tag: rows are columns (left-top)
};

// Goes through a temporary file: the tags are set first, then tiles or scanlines are written, and
// the closed file is read back and deleted. The result is empty if the temporary file cannot be
// created or opened as a TIFF.
inline Bytes write_tiff(const Grey& g, TiffKind kind = TiffKind::Grey8) {
    char path[] = "/tmp/glyphed-tiff-XXXXXX";
    // mkstemp creates the file and replaces the X's in place, so path has to be a writable array.
    // The descriptor is not needed, since libtiff opens the file by name.
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    TIFF* t = TIFFOpen(path, "w");
    if (!t) return {};
    // TIFFSetField is variadic and converts nothing, so the arguments need the types libtiff
    // expects for each tag; hence uint32_t here and the unsigned literals further down.
    const uint32_t w = uint32_t(g.width), h = uint32_t(g.height);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    uint16_t spp = 1, bps = 8, photo = PHOTOMETRIC_MINISBLACK;
    if (kind == TiffKind::Separate) spp = 3, photo = PHOTOMETRIC_RGB;
    if (kind == TiffKind::MinIsWhite1) bps = 1, photo = PHOTOMETRIC_MINISWHITE;
    if (kind == TiffKind::Grey16) bps = 16;
    if (kind == TiffKind::Palette4) bps = 4, photo = PHOTOMETRIC_PALETTE;
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photo);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                 kind == TiffKind::Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION,
                 kind == TiffKind::OneStrip      ? COMPRESSION_NONE
                 : kind == TiffKind::MinIsWhite1 ? COMPRESSION_CCITTFAX4
                                                 : COMPRESSION_ADOBE_DEFLATE);
    if (kind == TiffKind::BottomLeft) TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    // Only the tag differs: the samples are stored in the usual order, so a reader that follows it
    // shows stored (x, y) at (y, x), with width and height swapped.
    if (kind == TiffKind::Rotated) TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_LEFTTOP);
    // Red entries are at 0 to 15, green at 16 to 31 and blue at 32 to 47. Entries are 16-bit, so
    // grey 170 for index 10 becomes 170 * 257 = 0xAAAA.
    std::vector<uint16_t> map(16 * 3);
    if (kind == TiffKind::Palette4) {
        // Index i is grey 17 i.
        for (int i = 0; i < 16; ++i)
            map[size_t(i)] = map[size_t(16 + i)] = map[size_t(32 + i)] = uint16_t(i * 17 * 257);
        // libtiff takes 2^bits entries from each pointer, so the 4 bits per sample must already be
        // set for it to read 16.
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 16, map.data() + 32);
    }
    // Packs picture row y into buf in the kind's sample format. The plane makes no difference
    // because red, green and blue are all the same grey. The buffer is cleared first, since the
    // 1-bit and 4-bit cases only OR bits in.
    auto sample_row = [&](uint32_t y, int plane, std::vector<uint8_t>& buf) {
        std::fill(buf.begin(), buf.end(), 0);
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t v = g.at(int(x), int(y));
            switch (kind) {
                case TiffKind::MinIsWhite1:
                    // With 0 as white, a set bit is black, so values below 128 become ink. Pixel
                    // 10 is mask 0x20 of byte 1.
                    if (v < 128) buf[x / 8] |= uint8_t(0x80 >> (x % 8));
                    break;
                case TiffKind::Grey16: {
                    // Multiplying by 257 repeats the byte, 0x12 giving 0x1212, so the sample reads
                    // the same in either byte order.
                    const uint16_t s = uint16_t(v * 257);
                    std::memcpy(&buf[2 * x], &s, 2);
                    break;
                }
                case TiffKind::Palette4:
                    // Even pixels take the high half of the byte. The grey is reduced to 16
                    // levels: 200 / 17 = 11, which the palette shows as 187, while 0 and 255 come
                    // back exactly.
                    buf[x / 2] |= uint8_t((v / 17) << (x % 2 ? 0 : 4));
                    break;
                default:
                    (void)plane;
                    buf[x] = v;
            }
        }
    };
    // The size follows from the width, depth and planar tags, so it is asked for after they are
    // set. For separate planes it covers one plane's row, not three samples per pixel.
    std::vector<uint8_t> buf(size_t(TIFFScanlineSize(t)) + 16);
    if (kind == TiffKind::Tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 64u);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 64u);
        std::vector<uint8_t> tile(64 * 64);
        for (uint32_t ty = 0; ty < h; ty += 64)
            for (uint32_t tx = 0; tx < w; tx += 64) {
                // Edge tiles are still written at full size, so the part beyond the picture is
                // white. At width 100 the second tile has 36 picture columns and 28 of padding.
                std::fill(tile.begin(), tile.end(), 255);
                for (uint32_t y = ty; y < ty + 64 && y < h; ++y)
                    for (uint32_t x = tx; x < tx + 64 && x < w; ++x)
                        tile[(y - ty) * 64 + (x - tx)] = g.at(int(x), int(y));
                TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kind == TiffKind::OneStrip ? h : 16u);
        const int planes = kind == TiffKind::Separate ? 3 : 1;
        // Each plane is written from top to bottom before the next, because compressed scanlines
        // must arrive in order within a strip.
        for (int plane = 0; plane < planes; ++plane)
            for (uint32_t y = 0; y < h; ++y) {
                // Bottom-up storage: with 100 rows, file row 0 takes picture row 99, matching the
                // orientation tag set above.
                const uint32_t src = kind == TiffKind::BottomLeft ? h - 1 - y : y;
                sample_row(src, plane, buf);
                TIFFWriteScanline(t, buf.data(), y, uint16_t(plane));
            }
    }
    // Closing flushes the remaining data and writes the directory, so the file is complete only
    // after this and must not be read earlier.
    TIFFClose(t);
    Bytes out = bmp_fixtures::read_file(path);
    unlink(path);
    return out;
}

// ---- PGM, PPM, PBM, BMP (by hand) -------------------------------------------

inline Bytes with_text(const std::string& head, const Bytes& body) {
    // Nothing is put between head and body, so head must end with the single whitespace byte that
    // separates a PNM header from its data.
    Bytes b(head.begin(), head.end());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The comment line in the header gives the reader something to skip. With a maximum of 255 each
// sample is one byte, so px is used as it stands.
inline Bytes write_pgm(const Grey& g) {
    return with_text(
        "P5\n# glyph\n" + std::to_string(g.width) + " " + std::to_string(g.height) + "\n255\n",
        g.px);
}

// Repeats each grey three times as red, green and blue. The header is on one line, separated by
// spaces, unlike the PGM one.
inline Bytes write_ppm(const Grey& g) {
    Bytes body;
    for (uint8_t v : g.px) body.insert(body.end(), {v, v, v});
    return with_text("P6 " + std::to_string(g.width) + " " + std::to_string(g.height) + " 255\n",
                     body);
}

// Binary PBM: a set bit is black.
inline Bytes write_pbm(const Grey& g) {
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes. A PBM header has no maximum
    // value.
    const size_t stride = size_t((g.width + 7) / 8);
    Bytes body(stride * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.at(x, y) < 128)
                body[size_t(y) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return with_text("P4\n" + std::to_string(g.width) + " " + std::to_string(g.height) + "\n",
                     body);
}

enum class BmpKind { Palette8, Palette4, Rgb24, Rgb24TopDown, Bitfields32 };

// A BMP with a 40-byte header (and three masks for bit fields).
inline Bytes write_bmp(const Grey& g, BmpKind kind) {
    using bmp_fixtures::put32;
    const int bits = kind == BmpKind::Palette8      ? 8
                     : kind == BmpKind::Palette4    ? 4
                     : kind == BmpKind::Bitfields32 ? 32
                                                    : 24;
    // 256 or 16 palette entries, or none for the direct colour kinds.
    const int colours = bits <= 8 ? 1 << bits : 0;
    const size_t masks = kind == BmpKind::Bitfields32 ? 12 : 0;
    // The pixels follow the 14-byte file header, the 40-byte info header, the masks and the 4-byte
    // palette entries: 118 for Palette4, 66 for Bitfields32.
    const size_t offset = 54 + masks + size_t(colours) * 4;
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits need 30 bytes and take 32.
    const size_t stride = size_t((g.width * bits + 31) / 32 * 4);
    // Starting from zero matters: header fields not set below, row padding and the fourth byte of
    // palette entries stay 0, and the 4-bit pixels are ORed in.
    Bytes b(offset + stride * size_t(g.height), 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(offset));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(g.width));
    // A negative height marks rows stored top-down; it has to agree with the choice of stored row
    // in the pixel loop.
    put32(b, 22, kind == BmpKind::Rgb24TopDown ? uint32_t(-g.height) : uint32_t(g.height));
    b[26] = 1;
    b[28] = uint8_t(bits);
    // Compression 3 says that colour masks follow the header; 0 is plain uncompressed pixels.
    put32(b, 30, kind == BmpKind::Bitfields32 ? 3 : 0);
    put32(b, 46, uint32_t(colours));
    if (masks) {
        // Blue in the top byte, red in the bottom: not the default order.
        put32(b, 54, 0x000000FF);
        put32(b, 58, 0x0000FF00);
        put32(b, 62, 0x00FF0000);
    }
    // Palettes map index i to grey 255 - i * step: backwards, to catch a
    // reader that takes indices for grey.
    const int step = colours ? 255 / (colours - 1) : 0;
    // The step is 1 for 256 colours and 17 for 16, so both palettes run from 255 down to 0; entry
    // 5 of 16 is grey 255 - 85 = 170.
    for (int i = 0; i < colours; ++i) {
        const uint8_t v = uint8_t(255 - i * step);
        b[54 + masks + size_t(i) * 4] = b[55 + masks + size_t(i) * 4] =
            b[56 + masks + size_t(i) * 4] = v;
    }
    for (int y = 0; y < g.height; ++y) {
        // BMP rows normally run bottom-up, so picture row 0 of 100 is stored as row 99 unless the
        // file is top-down.
        const int stored = kind == BmpKind::Rgb24TopDown ? y : g.height - 1 - y;
        uint8_t* row = &b[offset + size_t(stored) * stride];
        for (int x = 0; x < g.width; ++x) {
            const uint8_t v = g.at(x, y);
            switch (kind) {
                case BmpKind::Palette8:
                    row[x] = uint8_t(255 - v);
                    break;
                case BmpKind::Palette4:
                    // The index is rounded down in the reversed scale: v = 200 gives 55 / 17 = 3,
                    // shown as 255 - 51 = 204.
                    row[x / 2] |= uint8_t(((255 - v) / 17) << (x % 2 ? 0 : 4));
                    break;
                case BmpKind::Bitfields32:
                    // The three masked bytes are equal; the fourth lies outside the masks and
                    // stays 0.
                    row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = v;
                    break;
                default:
                    row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            }
        }
    }
    return b;
}

}  // namespace picture_fixtures
