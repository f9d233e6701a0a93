// JPEG through libjpeg-turbo: decoded straight to grey (CMYK and YCCK via
// CMYK), a row at a time, or only the part of the picture wanted. The library's error exit would end the process
// and its warnings mean damaged data: both return here by longjmp.
#include <csetjmp>
#include <cstdio>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "image/picture_jpeg.h"

namespace {

// Memory the decoder may take (the whole-picture coefficients of a
// progressive file): past it the file is refused.
constexpr long JPEG_MEMORY_LIMIT = 256L << 20;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    longjmp(e->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
    // Level -1 is a warning about damaged data; trace levels are dropped.
    if (level < 0) on_error(cinfo);
}

struct JpegRead {
    std::vector<uint8_t> row;
    std::string message;
};

// The decoding steps; may leave by longjmp, so it holds no objects with
// destructors of its own.
bool decode(jpeg_decompress_struct& cinfo, GreyReducer& out, JpegRead& st) {
    jpeg_read_header(&cinfo, TRUE);
    const long width = long(cinfo.image_width), height = long(cinfo.image_height);
    if (!out.start(width, height, st.message)) return false;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    jpeg_start_decompress(&cinfo);
    if (long(cinfo.output_width) != width || long(cinfo.output_height) != height ||
        cinfo.output_components != (cmyk ? 4 : 1)) {
        st.message = "unexpected JPEG output layout";
        return false;
    }
    long x0, y0, x1, y1;
    if (!cmyk && out.wanted(x0, y0, x1, y1) && x1 > x0 && y1 > y0) {
        // Only the part wanted is turned into pixels (the columns widened to
        // whole blocks): each block's pixels come out as they would from
        // the whole picture, grey being the luminance alone. The rows
        // around it are still decoded to their ends, so damaged data is
        // found as before.
        JDIMENSION left = JDIMENSION(x0), columns = JDIMENSION(x1 - x0);
        jpeg_crop_scanline(&cinfo, &left, &columns);
        out.keep(long(left), y0, long(columns), y1 - y0);
        if (y0 > 0 && jpeg_skip_scanlines(&cinfo, JDIMENSION(y0)) != JDIMENSION(y0)) {
            st.message = "JPEG data end early";
            return false;
        }
        out.skip(y0);
        for (long y = y0; y < y1; ++y) {
            JSAMPROW row = out.row();
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
                st.message = "JPEG data end early";
                return false;
            }
            out.push();
        }
        // The rows below, all but the last skipped (skipping to the end at
        // once would not decode them), the last read.
        const JDIMENSION rest = JDIMENSION(height - y1);
        if (rest > 1 && jpeg_skip_scanlines(&cinfo, rest - 1) != rest - 1) {
            st.message = "JPEG data end early";
            return false;
        }
        if (rest > 0) {
            out.skip(long(rest) - 1);
            JSAMPROW row = out.row();
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
                st.message = "JPEG data end early";
                return false;
            }
            out.push();
        }
        jpeg_finish_decompress(&cinfo);
        return true;
    }
    // Adobe's CMYK files store the inks inverted (255 = no ink).
    const bool inverted = cinfo.saw_Adobe_marker;
    if (cmyk) st.row.resize(size_t(width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = cmyk ? st.row.data() : out.row();
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            st.message = "JPEG data end early";
            return false;
        }
        if (cmyk) {
            uint8_t* g = out.row();
            const uint8_t* p = st.row.data();
            for (long x = 0; x < width; ++x, p += 4) {
                unsigned c = p[0], m = p[1], y = p[2], k = p[3];
                if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                g[x] = luminance(c * k / 255, m * k / 255, y * k / 255);
            }
        }
        out.push();
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

bool read_jpeg_picture(FILE* file, GreyReducer& out, std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegRead st;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.emit_message = on_message;
    err.message[0] = '\0';
    volatile bool ok = false;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        cinfo.mem->max_memory_to_use = JPEG_MEMORY_LIMIT;
        jpeg_stdio_src(&cinfo, file);
        ok = decode(cinfo, out, st);
    } else if (st.message.empty()) {
        st.message = err.mgr.msg_code == JERR_NO_BACKING_STORE
                         ? "decoding would take more than " +
                               std::to_string(JPEG_MEMORY_LIMIT >> 20) +
                               " MB (a huge progressive file)"
                         : std::string(err.message);
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) error = "JPEG: " + (st.message.empty() ? std::string("cannot read") : st.message);
    return ok;
}
