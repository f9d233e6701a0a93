// The picture reader on camera-sized pictures: a 4000 x 3000 JPEG and a
// grey PNG of the glyph on uneven paper, each read, reduced (by 5 to
// 800 x 600) and thresholded into the 1-bit BMP the browse reads. Decoding
// alone is measured beside them.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "image/picture.h"
#include "support/picture_fixtures.h"

namespace {

using namespace picture_fixtures;

// The glyph fills a 3000-pixel square in the middle, with 500 columns of paper on either side. The
// picture is made once, on first use, and both files are encoded from it.
const Grey& photo() {
    static const Grey g = grey_of(4000, 3000, [](int x, int y) {
        const bool ink = x >= 500 && x < 3500 && y >= 0 && y < 3000 && glyph_ink(x - 500, y, 3000);
        // Ink is a flat 40. Paper starts at 160 and gains 0 to 59 from left to right and 0 to 16
        // from a fine pattern, so it runs from 160 to 235. At x = 100, y = 0 it is 160 + 1 + 3 =
        // 164.
        return uint8_t(ink ? 40 : 160 + (x * 60 / 4000) + ((x * 7 + y * 13) % 17));
    });
    return g;
}

// Encodes and writes the picture on the first call, then hands back the stored path. The slot
// depends on the first letter alone, j or not, so a third name would share a slot and get the
// other file's path.
const std::string& file_of(const char* name, Bytes (*make)()) {
    static std::string paths[2];
    std::string& p = paths[name[0] == 'j' ? 0 : 1];
    if (p.empty()) {
        p = std::string("/tmp/glyphed-bench-") + name;
        bmp_fixtures::write_file(p, make());
    }
    return p;
}
const std::string& jpeg_path() {
    return file_of("jpeg.jpg", [] { return write_jpeg(photo(), JpegKind::Colour, 90); });
}
const std::string& png_path() {
    return file_of("png.png", [] { return write_png(photo()); });
}

// The callers resolve the path before the loop starts, so making the file is not timed; opening,
// reading and closing it are, in each round.
void read_reduce_threshold(benchmark::State& state, const std::string& path) {
    size_t bytes = 0;
    int k = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        SourcePicture source;
        std::string error;
        if (!open_source_picture(f, PictureOptions{}, source, error))
            state.SkipWithError(error.c_str());
        bytes = source.bmp.size();
        k = source.reduce;
        source.close();
        std::fclose(f);
    }
    state.counters["bmp_bytes"] = double(bytes);
    state.counters["k"] = k;
}

void BM_PictureJpeg4000x3000(benchmark::State& state) { read_reduce_threshold(state, jpeg_path()); }
BENCHMARK(BM_PictureJpeg4000x3000)->Unit(benchmark::kMillisecond);

void BM_PicturePngGrey4000x3000(benchmark::State& state) {
    read_reduce_threshold(state, png_path());
}
BENCHMARK(BM_PicturePngGrey4000x3000)->Unit(benchmark::kMillisecond);

// Decoding alone, to grey rows that are thrown away.
void BM_DecodeOnlyJpeg4000x3000(benchmark::State& state) {
    // Holds one output row at a byte a pixel. The decoder is told no length, so this must not be
    // shorter than the picture is wide.
    std::vector<uint8_t> row(4000);
    for (auto _ : state) {
        FILE* f = std::fopen(jpeg_path().c_str(), "rb");
        jpeg_decompress_struct c;
        jpeg_error_mgr err;
        // The error handler has to be in place before the create call, which may already report
        // through it.
        c.err = jpeg_std_error(&err);
        jpeg_create_decompress(&c);
        jpeg_stdio_src(&c, f);
        jpeg_read_header(&c, TRUE);
        // Set after the header is read, which picks a default, and before decompression starts,
        // which settles it. Colour output would take three bytes a pixel, 12000 a row, and overrun
        // the buffer.
        c.out_color_space = JCS_GRAYSCALE;
        jpeg_start_decompress(&c);
        // Each read moves output_scanline on. The rows must all be read before
        // jpeg_finish_decompress, which treats an early end as an error.
        while (c.output_scanline < c.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&c, &r, 1);
        }
        jpeg_finish_decompress(&c);
        jpeg_destroy_decompress(&c);
        std::fclose(f);
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_DecodeOnlyJpeg4000x3000)->Unit(benchmark::kMillisecond);

void BM_DecodeOnlyPngGrey4000x3000(benchmark::State& state) {
    std::vector<uint8_t> row(4000);
    for (auto _ : state) {
        FILE* f = std::fopen(png_path().c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        // No conversion is asked for, so rows arrive as stored: 4000 bytes each for 8-bit grey.
        for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y)
            png_read_row(png, row.data(), nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_DecodeOnlyPngGrey4000x3000)->Unit(benchmark::kMillisecond);

}  // namespace
