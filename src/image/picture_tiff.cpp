// TIFF through libtiff (the first picture of the file). Strip pictures of
// grey, RGB or palette samples in contiguous order are read a scanline at a
// time; every other layout (tiles, separate planes, other orientations,
// YCbCr, CMYK, Lab...) goes through libtiff's RGBA reading in bands of
// strips or tiles. Errors come back through the open options' handlers.
#include <tiffio.h>

#include <cstring>
#include <vector>

#include "image/picture_tiff.h"

namespace {

// No single allocation of libtiff (a strip, a tile, a tag array) beyond this.
constexpr tmsize_t TIFF_MAX_ALLOC = 256L << 20;
// Nor an RGBA band of ours.
constexpr size_t TIFF_MAX_BAND_BYTES = 256u << 20;

// Keeps the first message, cut to 255 characters, in the string that read_tiff_picture registers
// and also passes to the readers as their error. Returning 1 tells libtiff the error is handled,
// so its global handler stays silent.
int on_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* message = static_cast<std::string*>(user);
    if (message->empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, ap);
        *message = text;
    }
    return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

FILE* file_of(thandle_t h) { return static_cast<FILE*>(h); }
tmsize_t read_proc(thandle_t h, void* buf, tmsize_t size) {
    return tmsize_t(std::fread(buf, 1, size_t(size), file_of(h)));
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }
// toff_t is unsigned, so an absolute offset above INT64_MAX would turn negative as off_t and is
// refused. For the other origins such a value is a negative step and passes through.
toff_t seek_proc(thandle_t h, toff_t off, int whence) {
    if (off > toff_t(INT64_MAX) && whence == SEEK_SET) return toff_t(-1);
    if (fseeko(file_of(h), off_t(off), whence) != 0) return toff_t(-1);
    return toff_t(ftello(file_of(h)));
}
// The caller owns the FILE, so TIFFClose() leaves it open.
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) {
    const long size = picture_file_size(file_of(h));
    return size < 0 ? 0 : toff_t(size);
}
// Returning 0 means no mapping, so libtiff reads through read_proc.
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

// The defaults describe a bilevel picture. The palette pointers refer to memory held by the TIFF
// handle and are valid only until TIFFClose().
struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
};

// Accepts only what sample() and read_scanlines can unpack. With a single sample per pixel the
// planar setting makes no difference and is ignored. A palette picture whose colour map was not
// found is turned down here and goes to read_rgba_bands.
bool scanline_layout(const Layout& l) {
    if (l.planar != PLANARCONFIG_CONTIG && l.samples > 1) return false;
    if (l.orientation != ORIENTATION_TOPLEFT || l.format != SAMPLEFORMAT_UINT) return false;
    switch (l.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            return l.bits == 1 || l.bits == 2 || l.bits == 4 || l.bits == 8 || l.bits == 16;
        case PHOTOMETRIC_RGB:
            return l.samples >= 3 && (l.bits == 8 || l.bits == 16);
        case PHOTOMETRIC_PALETTE:
            return l.bits <= 8 && (l.bits == 1 || l.bits == 2 || l.bits == 4 || l.bits == 8) &&
                   l.red && l.green && l.blue;
    }
    return false;
}

// Sample i of a row of `bits`-bit samples, scaled to 0..255 (a palette
// index is returned as it is).
inline unsigned sample(const uint8_t* row, size_t i, int bits, bool scale) {
    switch (bits) {
        case 8:
            return row[i];
        // libtiff delivers 16-bit samples in the machine's byte order; memcpy avoids an unaligned
        // read. The high byte is kept: 0xABCD gives 0xAB.
        case 16: {
            uint16_t v;
            std::memcpy(&v, row + 2 * i, 2);
            return v >> 8;
        }
        // Samples of 1, 2 or 4 bits never straddle a byte, and the first sits in the high bits.
        // For 2-bit sample 5, bit is 10, so byte 1 is shifted right by 4; a value of 2 scales to 2
        // * 255 / 3 = 170.
        default: {
            const size_t bit = i * size_t(bits);
            const unsigned max = (1u << bits) - 1;
            const unsigned v = (row[bit >> 3] >> (8 - bits - (bit & 7))) & max;
            return scale ? v * 255 / max : v;
        }
    }
}

bool read_scanlines(TIFF* tif, const Layout& l, GreyReducer& out, std::string& error) {
    const tmsize_t size = TIFFScanlineSize(tif);
    // Bytes that sample() will touch, rounded up: 10 one-bit pixels need (10 + 7) / 8 = 2. A
    // shorter scanline would let it read past the end of line.
    const size_t need = (size_t(l.width) * l.samples * l.bits + 7) / 8;
    if (size <= 0 || size_t(size) < need) {
        error = "bad TIFF scanline size";
        return false;
    }
    std::vector<uint8_t> line(static_cast<size_t>(size)), pixels(size_t(l.width) * 4);
    const bool palette = l.photometric == PHOTOMETRIC_PALETTE;
    const bool rgb = l.photometric == PHOTOMETRIC_RGB;
    // A fourth RGB sample or a second grey one is handed to to_grey() as alpha. Further samples
    // are stepped over, since s below advances by the full sample count.
    const int channels = palette ? 3 : rgb ? (l.samples >= 4 ? 4 : 3) : (l.samples >= 2 ? 2 : 1);
    for (uint32_t y = 0; y < l.height; ++y) {
        // The handler has usually filled error already; the general text serves only when it is
        // empty.
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
            if (error.empty()) error = "cannot read TIFF row";
            return false;
        }
        uint8_t* p = pixels.data();
        for (uint32_t x = 0; x < l.width; ++x) {
            const size_t s = size_t(x) * l.samples;
            if (palette) {
                // The index stays unscaled and below 2^bits, the number of entries in each colour
                // map. Map entries are 16 bits wide, hence the shifts by 8.
                const unsigned i = sample(line.data(), s, l.bits, false);
                *p++ = uint8_t(l.red[i] >> 8);
                *p++ = uint8_t(l.green[i] >> 8);
                *p++ = uint8_t(l.blue[i] >> 8);
            } else {
                for (int c = 0; c < channels; ++c) {
                    unsigned v = sample(line.data(), s + size_t(c), l.bits, true);
                    // Only the grey sample is inverted, so stored 0 becomes 255; the alpha in
                    // channel 1 must keep its sense.
                    if (c == 0 && l.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
                    *p++ = uint8_t(v);
                }
            }
        }
        to_grey(pixels.data(), channels, long(l.width), out.row());
        out.push();
    }
    return true;
}

// Converts one band of strips or tiles at a time to RGBA and pushes its rows in top-to-bottom
// picture order, as the reducer expects, whatever order the file stores them in.
bool read_rgba_bands(TIFF* tif, const Layout& l, GreyReducer& out, std::string& error) {
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message)) {
        error = message[0] ? message : "unsupported TIFF layout";
        return false;
    }
    uint32_t band = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    // An absent rows-per-strip tag yields a huge default, meaning one strip for the whole picture,
    // so the band is cut to the height.
    if (band == 0 || band > l.height) band = l.height;
    // At a width of 30000, a band of 2000 rows takes 240000000 bytes and passes, while 3000 rows
    // take 360000000 and are refused.
    if (size_t(l.width) * band * 4 > TIFF_MAX_BAND_BYTES) {
        error = "TIFF strips or tiles are too large";
        return false;
    }
    // The bands are read in the file's own row order (libtiff's flipping
    // does not combine with a row offset): a bottom-up picture is read from
    // its last band, each band from its last row, and a right-to-left one
    // mirrored here.
    const bool bottom_up =
        l.orientation == ORIENTATION_BOTLEFT || l.orientation == ORIENTATION_BOTRIGHT;
    const bool mirrored =
        l.orientation == ORIENTATION_TOPRIGHT || l.orientation == ORIENTATION_BOTRIGHT;
    // The orientations above this one swap rows and columns, which reading row by row cannot undo.
    if (l.orientation > ORIENTATION_BOTLEFT) {
        error = "rotated TIFF pictures are not supported";
        return false;
    }
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 0, message)) {
        error = message[0] ? message : "unsupported TIFF layout";
        return false;
    }
    // Equal orientations switch off libtiff's own flipping; it would otherwise aim for a
    // bottom-left raster. Row 0 of the raster is then the band's first row in the file.
    img.req_orientation = img.orientation;
    std::vector<uint32_t> raster(size_t(l.width) * band);
    std::vector<uint8_t> pixels(size_t(l.width) * 4);
    bool ok = true;
    // Rounded up so that a shorter last band counts: 100 rows in bands of 32 make 4.
    const uint32_t bands = (l.height + band - 1) / band;
    for (uint32_t b = 0; ok && b < bands; ++b) {
        // With 100 rows in bands of 32, a bottom-up picture starts at first = 96 with rows = 4,
        // and the inner loop emits file rows 99 down to 96. Offsets stay multiples of band, so
        // each read starts on a strip or tile boundary.
        const uint32_t first = (bottom_up ? bands - 1 - b : b) * band;
        const uint32_t rows = l.height - first < band ? l.height - first : band;
        img.row_offset = int(first);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), l.width, rows)) {
            if (error.empty()) error = "cannot read TIFF data";
            ok = false;
            break;
        }
        for (uint32_t i = 0; i < rows; ++i) {
            const uint32_t r = bottom_up ? rows - 1 - i : i;
            const uint32_t* src = raster.data() + size_t(r) * l.width;
            uint8_t* p = pixels.data();
            for (uint32_t x = 0; x < l.width; ++x) {
                const uint32_t v = src[mirrored ? l.width - 1 - x : x];
                *p++ = uint8_t(TIFFGetR(v));
                *p++ = uint8_t(TIFFGetG(v));
                *p++ = uint8_t(TIFFGetB(v));
                *p++ = uint8_t(TIFFGetA(v));
            }
            to_grey(pixels.data(), 4, long(l.width), out.row());
            out.push();
        }
    }
    // Reached after a failed band too, because the break leaves only the loop.
    TIFFRGBAImageEnd(&img);
    return ok;
}

}  // namespace

// Opens the file through the callbacks above, has the reducer accept the size, then collects the
// layout tags and picks one of the two readers. Failures after the open run on to the single
// TIFFClose() at the end.
bool read_tiff_picture(FILE* file, GreyReducer& out, std::string& error) {
    std::string message;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) {
        error = "out of memory";
        return false;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, TIFF_MAX_ALLOC);
    // Set in the open options so that errors during the open itself are caught. The handler keeps
    // the address of message, which therefore has to outlive tif.
    TIFFOpenOptionsSetErrorHandlerExtR(opts, on_error, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, on_warning, nullptr);
    // The "m" in the mode turns off memory mapping, in line with map_proc.
    TIFF* tif = TIFFClientOpenExt("picture", "rm", file, read_proc, write_proc, seek_proc,
                                  close_proc, size_proc, map_proc, unmap_proc, opts);
    // libtiff has copied the options by now, so they can go whether or not the open succeeded.
    TIFFOpenOptionsFree(opts);
    if (!tif) {
        error = "TIFF: " + (message.empty() ? std::string("cannot open") : message);
        return false;
    }
    Layout l;
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) == 1 &&
              TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height) == 1;
    if (!ok) message = "no picture size";
    // Must precede both readers: they size their buffers from the width and height accepted here,
    // and call row() and push() on the prepared reducer.
    if (ok) ok = out.start(long(l.width), long(l.height), message);
    if (ok) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
        TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
        // This tag has no default in libtiff, so its absence is handled here.
        if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric) != 1)
            l.photometric = PHOTOMETRIC_MINISWHITE;
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        // The mode has to be set before read_scanlines asks for the scanline size, which depends
        // on it. Changing the local photometric lets 8-bit strip pictures take the scanline path.
        if (l.photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
            // The JPEG codec converts to RGB itself.
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            l.photometric = PHOTOMETRIC_RGB;
        }
        if (l.photometric == PHOTOMETRIC_PALETTE &&
            TIFFGetField(tif, TIFFTAG_COLORMAP, &l.red, &l.green, &l.blue) != 1)
            l.red = l.green = l.blue = nullptr;
        // libtiff refuses scanline reads on tiled files, so those go to the RGBA reader whatever
        // their samples.
        if (!TIFFIsTiled(tif) && scanline_layout(l))
            ok = read_scanlines(tif, l, out, message);
        else
            ok = read_rgba_bands(tif, l, out, message);
    }
    TIFFClose(tif);
    if (!ok) error = "TIFF: " + (message.empty() ? std::string("cannot read") : message);
    return ok;
}
