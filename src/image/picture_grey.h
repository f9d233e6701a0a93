// The grey stage of the picture reader: the size limits (of the picture and
// of its file), the reduction by a
// whole factor while the rows come in, the colour-to-grey conversion the
// format readers share, the threshold and the 1-bit BMP of the result.
#pragma once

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
    // (past the last row a scratch row that push() ignores).
    uint8_t* row() {
        return k_ == 1 && next_ < height_ ? grey_.data() + size_t(next_) * size_t(width_)
                                          : row_.data();
    }
    void push();
    bool complete() const { return next_ == height_; }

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
