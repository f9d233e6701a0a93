// Netpbm pictures: the header is read and checked (sizes, the maximum
// value, that the file holds every row), then the binary PGM and PPM
// samples and the PBM bits, a row at a time.
#include <cctype>
#include <vector>

#include "image/picture_pnm.h"

namespace {

struct PnmHeader {
    char kind = 0;  // '1'..'6'
    // maxval stays 1 for P1 and P4, whose headers carry no maximum value.
    long width = 0, height = 0, maxval = 1;
};

// Skips whitespace and comments from the character c on; returns the first
// character after them.
int skip_space(FILE* f, int c) {
    // A comment stops at its line break, which the next pass skips as whitespace, so several
    // comments in a row are passed over; EOF leaves through the '#' test.
    for (;;) {
        while (c != EOF && std::isspace(c)) c = std::getc(f);
        if (c != '#') return c;
        while (c != EOF && c != '\n' && c != '\r') c = std::getc(f);
    }
}

// A decimal number of at most `limit` after whitespace and comments, from
// the character c on; c is then the character after the number.
bool read_number(FILE* f, long limit, long& value, int& c) {
    c = skip_space(f, c);
    if (c == EOF || !std::isdigit(c)) return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused before value can overflow:
        // with a limit of 65535 it never gets past 655359.
        if (value > limit) return false;
        c = std::getc(f);
    }
    return true;
}

// The header up to the single whitespace before the samples; the file is
// left at the first sample.
bool read_header(FILE* f, PnmHeader& h, std::string& error) {
    std::rewind(f);
    // No reason is set here; both callers put in a general one when error is still empty.
    if (std::getc(f) != 'P') return false;
    h.kind = char(std::getc(f));
    int c = std::getc(f);
    if (!read_number(f, PICTURE_MAX_SIDE, h.width, c) ||
        !read_number(f, PICTURE_MAX_SIDE, h.height, c)) {
        error = "bad or too large netpbm picture size";
        return false;
    }
    if (h.kind != '1' && h.kind != '4' && (!read_number(f, 65535, h.maxval, c) || h.maxval < 1)) {
        error = "bad netpbm maximum value";
        return false;
    }
    // c is the one whitespace that ends the header and is already consumed. No more may be
    // skipped, because a binary sample can have the value of a space or a line break.
    if (c == EOF || !std::isspace(c)) {
        error = "bad netpbm header";
        return false;
    }
    return true;
}

}  // namespace

bool read_pnm_picture(FILE* file, GreyReducer& out, std::string& error) {
    PnmHeader h;
    if (!read_header(file, h, error)) {
        if (error.empty()) error = "bad netpbm header";
        return false;
    }
    if (h.kind == '2' || h.kind == '3') {
        error = "plain (ASCII) PGM and PPM files are not supported";
        return false;
    }
    if (!out.start(h.width, h.height, error)) return false;
    const int channels = h.kind == '6' ? 3 : 1;
    const bool wide = h.maxval > 255;
    const long data = std::ftell(file);
    const long long need = (long long)h.width * h.height * channels * (wide ? 2 : 1);
    if (data < 0 || data + need > picture_file_size(file)) {
        error = "file is shorter than its pixel rows";
        return false;
    }
    // A row of samples at a time, one byte each or two (the high byte first),
    // scaled to 0..255 by the maximum value.
    const size_t samples = size_t(h.width) * size_t(channels);
    std::vector<uint8_t> raw(samples * (wide ? 2 : 1)), row(channels == 1 ? 0 : samples);
    const unsigned maxval = unsigned(h.maxval);
    for (long y = 0; y < h.height; ++y) {
        uint8_t* grey = channels == 1 ? out.row() : row.data();
        uint8_t* bytes = wide ? raw.data() : grey;
        if (std::fread(bytes, 1, raw.size(), file) != raw.size()) {
            error = "file is shorter than its pixel rows";
            return false;
        }
        if (wide || maxval != 255)
            for (size_t i = 0; i < samples; ++i) {
                const unsigned v =
                    wide ? unsigned(bytes[2 * i]) << 8 | bytes[2 * i + 1] : unsigned(bytes[i]);
                grey[i] = uint8_t(v >= maxval ? 255 : v * 255 / maxval);
            }
        if (channels != 1) to_grey(row.data(), channels, h.width, out.row());
        out.push();
    }
    return true;
}

bool read_pbm_picture(FILE* file, GreyReducer& out, std::string& error) {
    PnmHeader h;
    if (!read_header(file, h, error)) {
        if (error.empty()) error = "bad netpbm header";
        return false;
    }
    if (!out.start(h.width, h.height, error)) return false;
    // Each P4 row is padded to whole bytes: 10 pixels take 2.
    const size_t packed = size_t((h.width + 7) / 8);
    // Only the binary form has a length known in advance; the plain one finds a missing pixel
    // while reading.
    if (h.kind == '4') {
        const long data = std::ftell(file);
        if (data < 0 || data + (long long)packed * h.height > picture_file_size(file)) {
            error = "file is shorter than its pixel rows";
            return false;
        }
    }
    std::vector<uint8_t> bits(packed);
    for (long y = 0; y < h.height; ++y) {
        uint8_t* g = out.row();
        if (h.kind == '4') {
            // Reads on from where read_header left the file, so nothing may move the position in
            // between.
            if (std::fread(bits.data(), 1, packed, file) != packed) {
                error = "file is shorter than its pixel rows";
                return false;
            }
            // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 of byte 1.
            for (long x = 0; x < h.width; ++x)
                g[x] = (bits[size_t(x >> 3)] & (0x80 >> (x & 7))) ? 0 : 255;
        } else {
            for (long x = 0; x < h.width; ++x) {
                int c = std::getc(file);
                while (c != EOF && std::isspace(c)) c = std::getc(file);
                // Pixels need no space between them, so "0110" is four of them. A '#' among the
                // pixels is refused, as comments are skipped only in the header.
                if (c != '0' && c != '1') {
                    error =
                        c == EOF ? "file is shorter than its pixel rows" : "bad plain PBM pixel";
                    return false;
                }
                g[x] = c == '1' ? 0 : 255;
            }
        }
        out.push();
    }
    return true;
}
