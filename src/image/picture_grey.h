// The grey stage of the picture reader: the size limits (of the picture and
// of its file), the reduction by a
// whole factor while the rows come in, the colour-to-grey conversion the
// format readers share, the threshold and the 1-bit BMP of the result.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Pictures beyond these are refused before anything is allocated.
constexpr long PICTURE_MAX_SIDE = 30000;
constexpr long PICTURE_MAX_PIXELS = 200000000;
// Both sides of a reduced picture stay below this.
constexpr int PICTURE_REDUCED_LIMIT = 1000;

// Size of the open file (its position kept); -1 when it cannot be told.
long picture_file_size(FILE* file);

// The smallest whole k that brings a side below PICTURE_REDUCED_LIMIT when
// divided by k and rounded up.
int reduce_factor(long width, long height, int limit = PICTURE_REDUCED_LIMIT);

// Takes the full rows top to bottom and keeps their k x k area averages
// (blocks at the right and bottom edges average the pixels they hold).
class GreyReducer {
  public:
    // Both sides of the reduced picture stay below limit.
    explicit GreyReducer(int limit = PICTURE_REDUCED_LIMIT) : limit_(limit) {}
    // Checks the size against the limits and prepares the reduced picture;
    // false with the reason when the picture is refused.
    bool start(long width, long height, std::string& error);
    // Buffer of `width` grey bytes for the next row, filled by the caller
    // (past the last row a scratch row that push() ignores); after keep(),
    // of `columns` bytes from column `left`.
    uint8_t* row() {
        if (k_ != 1 || next_ >= height_) return row_.data();
        if (grey_.empty()) keep(0, 0, width_, height_);
        if (next_ < top_ || next_ >= top_ + rows_) return row_.data();
        return grey_.data() + size_t(next_ - top_) * size_t(columns_);
    }
    void push();
    bool complete() const { return next_ == height_; }

    // Only part of the picture wanted: columns x0..x1 - 1 of rows y0..y1 - 1
    // (set before start). A decoder that can leave the rest out asks
    // wanted() after start(): true with the part when the picture is not
    // reduced. It then calls keep() with the part it will give (at least
    // the one wanted), row() and push() for the rows inside it and skip()
    // for those outside.
    void want(long x0, long y0, long x1, long y1);
    bool wanted(long& x0, long& y0, long& x1, long& y1) const;
    void keep(long left, long top, long columns, long rows);
    void skip(long rows) { next_ = std::min(height_, next_ + rows); }
    // The part held (the whole picture unless keep() was called).
    long left() const { return left_; }
    long top() const { return top_; }
    long columns() const { return columns_; }
    long rows() const { return rows_; }

    long width() const { return width_; }
    long height() const { return height_; }
    int k() const { return k_; }
    int out_width() const { return out_w_; }
    int out_height() const { return out_h_; }
    // The reduced picture, out_height rows of out_width bytes.
    const std::vector<uint8_t>& grey() const { return grey_; }
    // The reduced picture handed over (the reducer is left empty).
    std::vector<uint8_t> take_grey() { return std::move(grey_); }

  private:
    int limit_;
    long width_ = 0, height_ = 0, next_ = 0;
    long want_[4] = {0, 0, 0, 0};
    bool has_want_ = false;
    long left_ = 0, top_ = 0, columns_ = 0, rows_ = 0;
    int k_ = 1, out_w_ = 0, out_h_ = 0;
    std::vector<uint8_t> row_, grey_;
    std::vector<uint32_t> sums_;
};

// Grey of one pixel from red, green and blue (ITU-R BT.601 weights).
inline uint8_t luminance(unsigned r, unsigned g, unsigned b) {
    return uint8_t((77 * r + 150 * g + 29 * b + 128) >> 8);
}
// Grey of `width` pixels of `channels` bytes each: 1 grey, 2 grey and alpha,
// 3 RGB, 4 RGBA; transparent pixels are laid onto white.
void to_grey(const uint8_t* src, int channels, long width, uint8_t* out);

// Otsu's level of a grey picture: values 0..level make the dark class.
int otsu_level(const std::vector<uint8_t>& grey);
// The same over a histogram of the values 0..255.
int otsu_level_of_histogram(const uint64_t hist[256]);

// The bytes of a 1-bit BMP of the picture as the scan reader reads it:
// 62-byte header with the white palette entry last, rows bottom-up, a set
// bit being ink.
std::vector<uint8_t> one_bit_bmp(int width, int height, const uint8_t* grey, int level,
                                 bool invert);
