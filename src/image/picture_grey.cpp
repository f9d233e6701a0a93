/*
 * Shrinks a picture to a grey one of bounded size as its rows arrive, and turns grey into 1-bit
 * BMP bytes. A GreyReducer is started with the picture's size, which fixes the factor k; the
 * decoder then fills row() and calls push() for each row from the top, and push() averages k x k
 * blocks into grey_. want() goes before start() and keep() after it, for a decoder that holds only
 * a part. otsu_level picks a threshold for one_bit_bmp, which lays its bytes out for the scan
 * reader.
 */
#include "image/picture_grey.h"

#include <cstring>

// Puts the position back afterwards, so it can be called in the middle of reading.
long picture_file_size(FILE* file) {
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    std::fseek(file, at, SEEK_SET);
    return size;
}

// The limit itself must not be reached: at 1000, a side of 1000 gives (1000 + 998) / 999 = 2 and a
// side of 2500 gives 3.
int reduce_factor(long width, long height, int reduced_limit) {
    const long side = width > height ? width : height;
    const long limit = reduced_limit - 1;
    // ceil(side / k) <= limit  <=>  k >= side / limit.
    return side <= limit ? 1 : int((side + limit - 1) / limit);
}

bool GreyReducer::start(long width, long height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the picture has no pixels";
        return false;
    }
    // The sides are tested first, so the product stays small enough for a long.
    if (width > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE ||
        width * height > PICTURE_MAX_PIXELS) {
        error = "the picture is over 30000 pixels a side or 200 million pixels";
        return false;
    }
    width_ = width;
    height_ = height;
    next_ = 0;
    k_ = reduce_factor(width, height, limit_);
    out_w_ = int((width + k_ - 1) / k_);
    out_h_ = int((height + k_ - 1) / k_);
    // A picture read whole at its own size gets its pixels with its first
    // row (or only the part a decoder keeps).
    left_ = top_ = 0;
    columns_ = out_w_;
    rows_ = out_h_;
    grey_.clear();
    // With a window and k = 1 the pixels stay unallocated, so that a decoder can call keep() for
    // its part first.
    if (k_ != 1 || !has_want_) grey_.assign(size_t(out_w_) * size_t(out_h_), 255);
    row_.assign(size_t(width), 255);
    sums_.assign(k_ == 1 ? 0 : size_t(out_w_), 0);
    return true;
}

void GreyReducer::want(long x0, long y0, long x1, long y1) {
    want_[0] = x0;
    want_[1] = y0;
    want_[2] = x1;
    want_[3] = y1;
    has_want_ = true;
}

// Answers only after start() has fixed k_. x1 and y1 are clamped from x0 and y0 up, so a reversed
// window comes out empty, not negative.
bool GreyReducer::wanted(long& x0, long& y0, long& x1, long& y1) const {
    if (!has_want_ || k_ != 1) return false;
    x0 = std::clamp(want_[0], 0L, width_);
    y0 = std::clamp(want_[1], 0L, height_);
    x1 = std::clamp(want_[2], x0, width_);
    y1 = std::clamp(want_[3], y0, height_);
    return true;
}

void GreyReducer::keep(long left, long top, long columns, long rows) {
    left_ = left;
    top_ = top;
    columns_ = columns;
    rows_ = rows;
    grey_.assign(size_t(columns) * size_t(rows), 255);
}

void GreyReducer::push() {
    // Rows past the last are ignored, which keeps the writes below inside grey_.
    if (next_ >= height_) return;
    if (grey_.empty()) keep(0, 0, width_, height_);
    const long y = next_++;
    // At full size there is nothing to average; only the row count moves on.
    if (k_ == 1) return;
    const int k = k_;
    const uint8_t* p = row_.data();
    // Width 10 with k = 3 has 3 full blocks and a last one of a single column, summed apart below.
    const int full = int(width_ / k);
    for (int j = 0; j < full; ++j, p += k) {
        uint32_t s = 0;
        for (int i = 0; i < k; ++i) s += p[i];
        sums_[size_t(j)] += s;
    }
    if (full < out_w_) {
        uint32_t s = 0;
        for (long x = long(full) * k; x < width_; ++x) s += row_[size_t(x)];
        sums_[size_t(full)] += s;
    }
    // The block row is complete after k rows or at the last row.
    if ((y + 1) % k != 0 && y + 1 != height_) return;
    const uint32_t rows = uint32_t(y % k + 1);
    uint8_t* out = grey_.data() + size_t(y / k) * size_t(out_w_);
    for (int j = 0; j < out_w_; ++j) {
        const long cols = j < full ? k : width_ - long(full) * k;
        // Counts the pixels really summed, so cut-off blocks at the right and bottom edges are
        // true averages; adding n / 2 rounds to nearest.
        const uint32_t n = rows * uint32_t(cols);
        out[j] = uint8_t((sums_[size_t(j)] + n / 2) / n);
        sums_[size_t(j)] = 0;
    }
}

void to_grey(const uint8_t* src, int channels, long width, uint8_t* out) {
    switch (channels) {
        case 1:
            if (src != out) std::memmove(out, src, size_t(width));
            break;
        case 2:
            for (long x = 0; x < width; ++x, src += 2) {
                const unsigned a = src[1];
                // Blends over white, rounded: grey 0 at alpha 128 gives 32512 / 255 = 127.
                out[x] = uint8_t((src[0] * a + 255 * (255 - a) + 127) / 255);
            }
            break;
        case 3:
            for (long x = 0; x < width; ++x, src += 3) out[x] = luminance(src[0], src[1], src[2]);
            break;
        default:
            for (long x = 0; x < width; ++x, src += channels) {
                const unsigned a = src[3];
                const unsigned v = luminance(src[0], src[1], src[2]);
                out[x] = uint8_t((v * a + 255 * (255 - a) + 127) / 255);
            }
            break;
    }
}

int otsu_level(const std::vector<uint8_t>& grey) {
    uint64_t hist[256] = {};
    for (uint8_t v : grey) ++hist[v];
    return otsu_level_of_histogram(hist);
}

int otsu_level_of_histogram(const uint64_t hist[256]) {
    double total = 0, sum_all = 0;
    for (int i = 0; i < 256; ++i) total += double(hist[i]);
    for (int i = 0; i < 256; ++i) sum_all += double(i) * double(hist[i]);
    // Between-class variance of the split 0..t | t+1..255, largest first;
    // a picture of one value keeps the middle level.
    int best = 127;
    double best_var = 0, w0 = 0, sum0 = 0;
    for (int t = 0; t < 255; ++t) {
        w0 += double(hist[t]);
        sum0 += double(t) * double(hist[t]);
        const double w1 = total - w0;
        if (w0 == 0 || w1 == 0) continue;
        const double d = sum0 / w0 - (sum_all - sum0) / w1;
        const double var = w0 * w1 * d * d;
        // Strictly greater keeps the lowest of equal levels: with only 50 and 200 in the picture,
        // 50 to 199 tie and 50 wins.
        if (var > best_var) {
            best_var = var;
            best = t;
        }
    }
    return best;
}

namespace {
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> one_bit_bmp(int width, int height, const uint8_t* grey, int level,
                                 bool invert) {
    constexpr size_t HEADER = 62;
    // Rounded up to 4 bytes: 33 pixels take 8.
    const size_t stride = size_t((width + 31) / 32 * 4);
    std::vector<uint8_t> b(HEADER + stride * size_t(height), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, HEADER);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(width));
    put32(b, 22, uint32_t(height));
    b[26] = 1;  // planes
    b[28] = 1;  // bits per pixel
    put32(b, 34, uint32_t(stride * size_t(height)));
    put32(b, 38, 2835);
    put32(b, 42, 2835);
    put32(b, 46, 2);
    // Black first, white last: the scan reader's palette search stops right
    // after the white word, at the pixel data.
    put32(b, 58, 0x00FFFFFF);
    for (int y = 0; y < height; ++y) {
        // Row 0 of the picture goes last, as BMP rows run bottom-up.
        uint8_t* row = &b[HEADER + size_t(height - 1 - y) * stride];
        const uint8_t* g = grey + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            if ((g[x] <= level) != invert) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return b;
}
