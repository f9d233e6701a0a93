/*
 * Turns an open picture file into what the 1-bit scan reader or the grey pipeline can use. The
 * first bytes pick a format; a 1-bit BMP goes on as it is unless it is top-down or to be inverted,
 * and the other kinds are decoded into a GreyReducer, thresholded and rebuilt as a 1-bit BMP
 * behind an in-memory stream. read_picture_as_bitmap frames that source onto the grid, while
 * read_grey_picture stops at the grey pixels. The start-up file is separate state: looked at by
 * startup_file_kind, used up by take_startup_file.
 */
#include "image/picture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "image/perspective.h"
#include "image/picture_bmp.h"
#include "image/picture_jpeg.h"
#include "image/picture_png.h"
#include "image/picture_pnm.h"
#include "image/picture_tiff.h"
#include "image/scan_file.h"
#include "platform/checked_open.h"

PictureOptions& editor_picture_options() {
    static PictureOptions options;
    return options;
}

bool& editor_picture_perspective() {
    static bool perspective = false;
    return perspective;
}

const char* picture_format_name(PictureFormat format) {
    switch (format) {
        case PictureFormat::OneBitBmp:
            return "1-bit BMP";
        case PictureFormat::Bmp:
            return "BMP";
        case PictureFormat::Png:
            return "PNG";
        case PictureFormat::Jpeg:
            return "JPEG";
        case PictureFormat::Tiff:
            return "TIFF";
        case PictureFormat::Pnm:
            return "PGM/PPM";
        case PictureFormat::Pbm:
            return "PBM";
    }
    return "unknown";
}

// Tests the signatures in turn, each behind its own length check, so a short or empty head falls
// through to OneBitBmp instead of being read past its end.
PictureFormat sniff_picture_format(const uint8_t* p, size_t n) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(p, png, 8) == 0) return PictureFormat::Png;
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return PictureFormat::Jpeg;
    // Classic and big TIFF, either byte order.
    if (n >= 4 && ((p[0] == 'I' && p[1] == 'I' && (p[2] == 42 || p[2] == 43) && p[3] == 0) ||
                   (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && (p[3] == 42 || p[3] == 43))))
        return PictureFormat::Tiff;
    // The byte after the digit must be white space or a comment sign, so "P5" and a line end is a
    // picture and text such as "P5x" is not.
    if (n >= 3 && p[0] == 'P' &&
        (p[2] == ' ' || p[2] == '\t' || p[2] == '\n' || p[2] == '\r' || p[2] == '#')) {
        if (p[1] == '2' || p[1] == '3' || p[1] == '5' || p[1] == '6') return PictureFormat::Pnm;
        if (p[1] == '1' || p[1] == '4') return PictureFormat::Pbm;
    }
    // Depth 1 and an unreadable depth (0) both fall through to the scan reader; a 24-bit file
    // leaves here as Bmp.
    if (n >= 2 && p[0] == 'B' && p[1] == 'M') {
        const int bits = bmp_bits_per_pixel(p, n);
        if (bits != 1 && bits != 0) return PictureFormat::Bmp;
    }
    return PictureFormat::OneBitBmp;
}

// Forgets the file in either case, so the destructor after an explicit close does nothing.
void SourcePicture::close() {
    if (owns_file_ && file) std::fclose(file);
    file = nullptr;
    owns_file_ = false;
}

namespace {

// Reads from the start whatever the current position and counts a short read as failure. An empty
// file succeeds with no bytes.
bool read_all(FILE* file, std::vector<uint8_t>& bytes) {
    const long size = picture_file_size(file);
    if (size < 0) return false;
    bytes.resize(size_t(size));
    std::rewind(file);
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// A 1-bit BMP with its picture bits flipped, x < width in every row: clear
// bits become the ink. The header, the padding and the bytes around the
// rows stay as they are, so the scan reader finds the same layout.
bool inverted_one_bit(FILE* file, std::vector<uint8_t>& bytes, std::string& error) {
    ScanFile scan;
    const ScanCheck check = read_scan_header(file, scan);
    if (check != ScanCheck::Ok) {
        error = describe_scan_check(check);
        return false;
    }
    if (!read_all(file, bytes)) {
        error = "cannot read the file";
        return false;
    }
    for (int y = 0; y < scan.image_height; ++y) {
        uint8_t* row = bytes.data() + stored_row_offset(scan, y);
        // The leftmost pixel is the top bit: x = 10 flips mask 0x20 of byte 1.
        for (int x = 0; x < scan.width; ++x) row[x >> 3] ^= uint8_t(0x80 >> (x & 7));
    }
    return true;
}

// The largest 1-bit BMP the scan reader can take: the palette search's
// reach, then 32767 rows of at most ROW_BUFFER_SIZE bytes.
constexpr long ONE_BIT_BMP_MOST = PALETTE_SEARCH_END + 32767L * ROW_BUFFER_SIZE;

// A 1-bit BMP stored top-down (a negative height) made into the bottom-up
// file the scan reader takes: the height turned positive and the stored
// rows reversed, everything else as it was. flipped tells whether the file
// was one; false with the reason when the flipped file is refused.
bool top_down_one_bit(FILE* file, std::vector<uint8_t>& bytes, bool& flipped, std::string& error) {
    // A true result with flipped false means nothing was done and bytes is untouched: the caller
    // goes on with the file itself.
    flipped = false;
    uint8_t h[30] = {};
    std::rewind(file);
    if (std::fread(h, 1, sizeof h, file) != sizeof h || h[0] != 'B' || h[1] != 'M') return true;
    const uint32_t header = uint32_t(h[14] | h[15] << 8 | h[16] << 16 | uint32_t(h[17]) << 24);
    const int32_t height =
        int32_t(uint32_t(h[22] | h[23] << 8 | h[24] << 16 | uint32_t(h[25]) << 24));
    const long size = picture_file_size(file);
    // The 12-byte header has no 32-bit height at 22, hence the lower bound on the header. The
    // height bound keeps -height within 32767, and the size bound limits what read_all has to
    // hold.
    if (header < 40 || (h[28] | h[29] << 8) != 1 || height >= 0 || height < -32767 || size < 0 ||
        size > ONE_BIT_BMP_MOST)
        return true;  // the scan reader takes it, or refuses it, as it always did
    if (!read_all(file, bytes)) {
        error = "cannot read the file";
        return false;
    }
    const uint32_t rows = uint32_t(-height);
    // Little-endian over the old height: 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[size_t(22 + i)] = uint8_t(rows >> (8 * i));
    // The patched copy goes through the scan reader's own check, which also fills scan with the
    // layout the row swap needs.
    FILE* flat = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!flat) {
        error = std::strerror(errno);
        return false;
    }
    ScanFile scan;
    const ScanCheck check = read_scan_header(flat, scan);
    std::fclose(flat);
    if (check != ScanCheck::Ok) {
        error = describe_scan_check(check);
        return false;
    }
    const size_t row = size_t(row_bytes(scan));
    // Works in from both ends and leaves the middle row of an odd count alone: with 5 rows it
    // swaps 0 with 4 and 1 with 3.
    for (int y = 0, z = scan.image_height - 1; y < z; ++y, --z)
        std::swap_ranges(bytes.begin() + stored_row_offset(scan, y),
                         bytes.begin() + stored_row_offset(scan, y) + long(row),
                         bytes.begin() + stored_row_offset(scan, z));
    flipped = true;
    return true;
}

// Sniffing has moved the file position, hence the rewind. OneBitBmp ends in the error; both
// callers deal with that format beforehand.
bool decode_picture(FILE* file, PictureFormat format, GreyReducer& grey, std::string& error) {
    std::rewind(file);
    switch (format) {
        case PictureFormat::Png:
            return read_png_picture(file, grey, error);
        case PictureFormat::Jpeg:
            return read_jpeg_picture(file, grey, error);
        case PictureFormat::Tiff:
            return read_tiff_picture(file, grey, error);
        case PictureFormat::Pnm:
            return read_pnm_picture(file, grey, error);
        case PictureFormat::Pbm:
            return read_pbm_picture(file, grey, error);
        case PictureFormat::Bmp:
            return read_bmp_picture(file, grey, error);
        case PictureFormat::OneBitBmp:
            break;
    }
    error = "not a picture";
    return false;
}

// The libraries' messages may span lines (libtiff's "Warning ...; Tag ...:\n
// Value ..."): one line of them, never empty.
void to_one_line(std::string& text) {
    std::string line;
    for (char c : text) {
        // Runs of white space shrink to one blank and leading ones vanish, so a message broken
        // over two indented lines reads as one sentence.
        const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (space && (line.empty() || line.back() == ' ')) continue;
        line += space ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text = line.empty() ? "cannot read the picture" : line;
}

bool decode_source_picture(FILE* file, const PictureOptions& options, SourcePicture& out,
                           std::string& error);

}  // namespace

// Adds the ownership to what decode_source_picture built, which needs the friend access. On
// failure out.file is null, so closing out does nothing.
bool open_source_picture(FILE* file, const PictureOptions& options, SourcePicture& out,
                         std::string& error) {
    if (decode_source_picture(file, options, out, error)) {
        // The in-memory BMP's stream is ours to close.
        out.owns_file_ = out.file != file;
        return true;
    }
    to_one_line(error);
    return false;
}

namespace {

bool decode_source_picture(FILE* file, const PictureOptions& options, SourcePicture& out,
                           std::string& error) {
    // The old stream reads from out.bmp, so it is closed before the bytes go. close() also leaves
    // file null for each failure below.
    out.close();
    out.bmp.clear();
    out.reduce = 1;
    uint8_t head[32] = {};
    std::rewind(file);
    const size_t got = std::fread(head, 1, sizeof head, file);
    out.format = sniff_picture_format(head, got);
    try {
        if (out.format == PictureFormat::OneBitBmp) {
            bool flipped = false;
            if (!top_down_one_bit(file, out.bmp, flipped, error)) return false;
            // Four cases: as it is (the caller's file itself), only flipped (bmp already holds the
            // result), flipped and inverted, only inverted.
            if (!options.invert) {
                if (!flipped) {
                    out.file = file;
                    return true;
                }
            } else if (flipped) {
                // The upright bytes move to their own vector because inverted_one_bit reads them
                // through f while it refills out.bmp.
                std::vector<uint8_t> upright;
                upright.swap(out.bmp);
                FILE* f = fmemopen(upright.data(), upright.size(), "rb");
                if (!f) {
                    error = std::strerror(errno);
                    return false;
                }
                const bool ok = inverted_one_bit(f, out.bmp, error);
                std::fclose(f);
                if (!ok) return false;
            } else if (!inverted_one_bit(file, out.bmp, error)) {
                return false;
            }
        } else {
            GreyReducer grey;
            if (!decode_picture(file, out.format, grey, error)) return false;
            if (!grey.complete()) {
                error = "the picture ends before its last row";
                return false;
            }
            const int level = options.threshold >= 0 ? options.threshold : otsu_level(grey.grey());
            out.bmp = one_bit_bmp(grey.out_width(), grey.out_height(), grey.grey().data(), level,
                                  options.invert);
            out.reduce = grey.k();
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        out.bmp.clear();
        return false;
    }
    // The paths that made a BMP meet here. The stream works on out.bmp's own memory, so the vector
    // must not be resized before close().
    out.file = fmemopen(out.bmp.data(), out.bmp.size(), "rb");
    if (!out.file) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool read_picture_as_bitmap(FILE* file, const PictureFrameOptions& o, uint8_t* bitmap,
                            std::string& error) {
    SourcePicture source;
    bool ok = open_source_picture(file, o.picture, source, error);
    ScanFile scan;
    if (ok) {
        const ScanCheck check = read_scan_header(source.file, scan);
        if (check != ScanCheck::Ok) {
            error = describe_scan_check(check);
            ok = false;
        }
    }
    if (ok) {
        Frame frame{};
        if (o.has_corners) {
            for (int i = 0; i < 4; ++i) {
                // Original pixels to reduced ones, cut to whole numbers: x = 2501 with reduce 3
                // gives 833.
                frame.x[i] = int16_t(o.corners.x[i] / source.reduce);
                frame.y[i] = int16_t(o.corners.y[i] / source.reduce);
            }
        } else {
            // Corners run top-left, bottom-left, bottom-right, top-right, so 2 and 3 are the right
            // side and 1 and 2 the bottom; the rest stay 0 from the initialiser.
            frame.x[2] = frame.x[3] = scan.width;
            frame.y[1] = frame.y[2] = scan.image_height;
        }
        if (o.perspective) {
            const char* reason = nullptr;
            try {
                ok = perspective_resample(scan, frame, bitmap, reason);
            } catch (const std::bad_alloc&) {
                ok = false;
                reason = "out of memory";
            }
            if (!ok) error = reason;
        } else {
            const FrameCheck check = resample_scan(scan, frame, bitmap);
            ok = check == FrameCheck::Ok;
            if (!ok) error = describe_frame_check(check);
        }
    }
    // scan reads through source.file, so the stream has to stay open until the resampling is over.
    source.close();
    return ok;
}

bool read_picture_as_bitmap(const char* path, const PictureFrameOptions& o, uint8_t* bitmap,
                            std::string& error) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool ok = read_picture_as_bitmap(file, o, bitmap, error);
    std::fclose(file);
    return ok;
}

bool read_picture_as_bitmap(const uint8_t* data, size_t size, const PictureFrameOptions& o,
                            uint8_t* bitmap, std::string& error) {
    // fmemopen wants a buffer it may use as its own, even for reading.
    std::vector<uint8_t> copy(data, data + size);
    // Not every fmemopen accepts a zero length, so empty input becomes an empty temporary file and
    // takes the normal path.
    FILE* file = size ? fmemopen(copy.data(), copy.size(), "rb") : std::tmpfile();
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool ok = read_picture_as_bitmap(file, o, bitmap, error);
    std::fclose(file);
    return ok;
}

// Sniffs like decode_source_picture but keeps the grey levels: no threshold, no inversion. The
// pixels in out are set only after a complete decode, so a failure leaves no partial picture.
bool read_grey_picture(FILE* file, GreyPicture& out, std::string& error,
                       const PictureWindow* window) {
    out = GreyPicture{};
    uint8_t head[32] = {};
    std::rewind(file);
    const size_t got = std::fread(head, 1, sizeof head, file);
    const PictureFormat format = sniff_picture_format(head, got);
    try {
        GreyReducer grey(GREY_PICTURE_LIMIT);
        // Has to come before the picture is started, because start() decides from it whether to
        // allocate the whole picture.
        if (window) grey.want(window->x0, window->y0, window->x1, window->y1);
        if (format == PictureFormat::OneBitBmp) {
            ScanFile scan;
            const ScanCheck check = read_scan_header(file, scan);
            if (check != ScanCheck::Ok) {
                error = describe_scan_check(check);
                return false;
            }
            if (!grey.start(scan.width, scan.image_height, error)) return false;
            // The rows are stored bottom-up.
            for (int y = 0; y < scan.image_height; ++y) {
                if (!seek_image_row(scan, scan.image_height - 1 - y)) {
                    error = "cannot seek to a row";
                    return false;
                }
                // Fills the shared row_buffer, which the loop below unpacks before the next row
                // replaces it.
                read_next_row(scan);
                uint8_t* row = grey.row();
                for (int x = 0; x < scan.width; ++x) row[x] = row_pixel(row_buffer, x) ? 0 : 255;
                grey.push();
            }
            out.one_bit = true;
        } else {
            if (!decode_picture(file, format, grey, error)) {
                to_one_line(error);
                return false;
            }
            if (!grey.complete()) {
                error = "the picture ends before its last row";
                return false;
            }
        }
        // width and height describe the whole picture after reduction; left, top, columns and rows
        // the part held in grey.
        out.width = grey.out_width();
        out.height = grey.out_height();
        out.reduce = grey.k();
        out.left = int(grey.left());
        out.top = int(grey.top());
        out.columns = int(grey.columns());
        out.rows = int(grey.rows());
        out.grey = grey.take_grey();
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    return true;
}

namespace {
std::string startup_path;
bool startup_pending = false;
}  // namespace

void set_startup_file(const std::string& host_path) {
    startup_path = host_path;
    startup_pending = !host_path.empty();
}

// Only looks: the pending flag stays set, so take_startup_file can still hand the file out.
StartupFile startup_file_kind() {
    if (!startup_pending) return StartupFile::None;
    std::string reason;
    FILE* f = open_checked(startup_path, ANY_SIZE, reason);
    if (!f) return StartupFile::Image;  // the open command reports it
    uint8_t head[32] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // The sniffer answers OneBitBmp both for a 1-bit BMP and for unknown content, so the BM mark
    // is tested apart to tell an image from a dot-matrix file.
    const bool bmp = got >= 2 && head[0] == 'B' && head[1] == 'M';
    return bmp || sniff_picture_format(head, got) != PictureFormat::OneBitBmp ? StartupFile::Image
                                                                              : StartupFile::Matrix;
}

// The flag drops before the open, so a file that cannot be opened is not tried again either. The
// caller closes the stream.
FILE* take_startup_file() {
    if (!startup_pending) return nullptr;
    startup_pending = false;
    std::string reason;
    return open_checked(startup_path, ANY_SIZE, reason);
}
