// PNG through libpng: every colour type and depth expanded to 8-bit grey,
// grey and alpha, RGB or RGBA, rows read one at a time (an interlaced
// picture is read whole, as its passes need).
#include <png.h>

#include <csetjmp>
#include <vector>

#include "image/picture_png.h"

namespace {

// Kept in read_png_picture's frame rather than in decode(), so the buffers are still released when
// a longjmp cuts decode() short.
struct PngRead {
    std::string message;
    std::vector<uint8_t> row, image;
    std::vector<png_bytep> rows;
};

// libpng requires that its error handler does not return; the jump lands at the setjmp in
// read_png_picture. The first message is kept.
void on_error(png_structp png, png_const_charp message) {
    auto* st = static_cast<PngRead*>(png_get_error_ptr(png));
    if (st->message.empty()) st->message = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The decoding steps; may leave by longjmp, so it holds no objects with
// destructors of its own.
bool decode(png_structp png, png_infop info, GreyReducer& out, PngRead& st) {
    png_read_info(png, info);
    const long width = long(png_get_image_width(png, info));
    const long height = long(png_get_image_height(png, info));
    if (!out.start(width, height, st.message)) return false;
    // Palette entries become RGB, grey below 8 bits becomes 8-bit and a transparency chunk becomes
    // alpha. These requests must come before png_read_update_info(), or the channel count and row
    // size read below would describe the stored format.
    png_set_expand(png);
    png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    // to_grey() reads width * channels bytes of each row: 100 RGBA pixels need 400.
    if (channels < 1 || channels > 4 || row_bytes < size_t(width) * size_t(channels)) {
        st.message = "unexpected PNG row layout";
        return false;
    }
    if (passes == 1) {
        st.row.resize(row_bytes);
        for (long y = 0; y < height; ++y) {
            png_read_row(png, st.row.data(), nullptr);
            to_grey(st.row.data(), channels, width, out.row());
            out.push();
        }
    } else {
        // The later passes fill gaps in rows begun by earlier ones, so no row is final before the
        // last pass. The row pointers point into image, which must not be resized after this.
        st.image.resize(row_bytes * size_t(height));
        st.rows.resize(size_t(height));
        for (long y = 0; y < height; ++y) st.rows[size_t(y)] = &st.image[size_t(y) * row_bytes];
        png_read_image(png, st.rows.data());
        for (long y = 0; y < height; ++y) {
            to_grey(st.rows[size_t(y)], channels, width, out.row());
            out.push();
        }
    }
    return true;
}

}  // namespace

bool read_png_picture(FILE* file, GreyReducer& out, std::string& error) {
    PngRead st;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, on_error, on_warning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // Stays false when a jump skips the assignment below; volatile keeps the value defined after
    // longjmp.
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        // Makes libpng refuse oversized sides while it reads the header, ahead of the check in
        // start().
        png_set_user_limits(png, PICTURE_MAX_SIDE, PICTURE_MAX_SIDE);
        png_set_chunk_malloc_max(png, 8u << 20);
        png_init_io(png, file);
        ok = decode(png, info, out, st);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) error = st.message.empty() ? "cannot read the PNG file" : "PNG: " + st.message;
    return ok;
}
