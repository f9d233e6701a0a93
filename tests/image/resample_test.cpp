// Resampling framed quadrilaterals onto the grid: tables, shifts, the
// threshold rule, and the frames that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "image/resample.h"
#include "image/scan_test_util.h"
#include "support/bmp_fixtures.h"

using namespace bmp_fixtures;
using image_test::OpenScan;

namespace {

// Corners come as x, y pairs in the order top left, bottom left, bottom right, top right, but
// Frame is filled with the four x values first and then the four y values. The casts are needed
// because braces refuse a narrowing from int.
Frame frame(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
    return Frame{{int16_t(x0), int16_t(x1), int16_t(x2), int16_t(x3)},
                 {int16_t(y0), int16_t(y1), int16_t(y2), int16_t(y3)}};
}

Frame upright(int x0, int y0, int w, int h) {
    return frame(x0, y0, x0, y0 + h, x0 + w, y0 + h, x0 + w, y0);
}

// Deterministic speckle.
bool speckle(int x, int y) { return ((x * 7 + y * 13 + x * y) % 5) < 2; }

// Runs one resampling in its constructor and keeps the result. The scan closes when the
// constructor ends, while the global resample_tables still hold this run's values for the tests to
// read.
struct Resampled {
    uint8_t bitmap[65536];
    FrameCheck check;
    Resampled(const std::vector<uint8_t>& bmp, const Frame& f) {
        // 0xAA is neither 0 nor 1, so a cell that was left unwritten fails a comparison with
        // either.
        std::memset(bitmap, 0xAA, sizeof bitmap);
        OpenScan s(bmp);
        EXPECT_EQ(s.check, ScanCheck::Ok);
        check = resample_scan(s.scan, f, bitmap);
    }
    // The grid is stored column by column: x picks a run of 256 bytes, y the byte in it.
    uint8_t at(int x, int y) const { return bitmap[x * 256 + y]; }
};

}  // namespace

// Shifts count 1/256 pixel. 128 is half a pixel and goes up to 1, -128 goes up to 0, and -129
// falls to -1. From 32640 on, adding the half leaves the 16-bit range, so the result flips to
// -128.
TEST(RoundShift, RoundsHalvesUpwardAndWrapsIn16Bits) {
    const struct {
        int16_t t, r;
    } cases[] = {{0, 0},       {127, 0},      {128, 1},     {383, 1},   {384, 2},
                 {-128, 0},    {-129, -1},    {-384, -1},   {-385, -2}, {1261, 5},
                 {32639, 127}, {32640, -128}, {32767, -128}};
    for (const auto& c : cases) EXPECT_EQ(round_shift(c.t), c.r) << c.t;
}

TEST(Resample, UprightFrameOf256IsAnExactCopy) {
    // The offsets 30 and 40 differ and the speckle is not symmetric in x and y, so swapped axes
    // would show.
    Resampled r(make_bmp(320, 320, speckle), upright(30, 40, 256, 256));
    ASSERT_EQ(r.check, FrameCheck::Ok);
    EXPECT_EQ(resample_tables.width, 256);
    EXPECT_EQ(resample_tables.height, 256);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(resample_tables.column_hits[i], 1);
        ASSERT_EQ(resample_tables.row_hits[i], 1);
    }
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ(r.at(x, y), speckle(30 + x, 40 + y) ? 1 : 0) << x << "," << y;
}

TEST(Resample, FrameOf512NeedsThreeOfFourPixels) {
    // Cell (cx, cy) gets (cx + 3 cy) % 5 of its four pixels inked, in
    // reading order.
    auto ink = [](int x, int y) {
        const int n = (x / 2 + 3 * (y / 2)) % 5;
        // The left side numbers the cell's pixels 0 to 3. Cell (1, 0) has n = 1 and stays blank;
        // cell (0, 1) has n = 3 and is inked. Two of four is not enough.
        return (y % 2) * 2 + (x % 2) < n;
    };
    Resampled r(make_bmp(512, 512, ink), upright(0, 0, 512, 512));
    ASSERT_EQ(r.check, FrameCheck::Ok);
    EXPECT_EQ(resample_tables.column_hits[17], 2);
    EXPECT_EQ(resample_tables.row_hits[200], 2);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ(r.at(x, y), (x + 3 * y) % 5 >= 3 ? 1 : 0) << x << "," << y;
}

// Enlarging leaves gaps: picture column i lands on grid column 2i, and odd columns and rows
// receive no pixel, so they stay 0 even in an all-black picture.
TEST(Resample, FrameOf128InksOnlyEvenCells) {
    Resampled r(make_bmp(160, 160, [](int, int) { return true; }), upright(10, 20, 128, 128));
    ASSERT_EQ(r.check, FrameCheck::Ok);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y)
            ASSERT_EQ(r.at(x, y), (x % 2 == 0 && y % 2 == 0) ? 1 : 0) << x << "," << y;
}

TEST(Resample, Frame300WideGives44DoubleColumns) {
    Resampled r(blank_bmp(320, 320), upright(0, 0, 300, 256));
    ASSERT_EQ(r.check, FrameCheck::Ok);
    int twos = 0, ones = 0;
    for (int i = 0; i < 256; ++i) {
        twos += resample_tables.column_hits[i] == 2;
        ones += resample_tables.column_hits[i] == 1;
    }
    // 300 columns on 256 cells leave 44 over: 44 * 2 + 212 = 300. As 44 + 212 = 256, no column is
    // empty or hit three times.
    EXPECT_EQ(twos, 44);
    EXPECT_EQ(ones, 212);
}

TEST(Resample, ShiftTablesSumTheirStepsOneByOne) {
    OpenScan s(blank_bmp(1024, 1024));
    // Left edge 5 pixels over 335 rows: 5 pixels right by row 330.
    ASSERT_EQ(check_frame(s.scan, frame(100, 100, 105, 435, 500, 435, 500, 100)), FrameCheck::Ok);
    // A step is 5 * 256 / 335, about 3.82; 330 of them make about 1260.9, stored as 1261.
    EXPECT_EQ(resample_tables.x_shift[330], 1261);
    EXPECT_EQ(round_shift(resample_tables.x_shift[330]), 5);
    // One pixel over 1536 rows: 15 steps of 1/6 sum to just below 2.5.
    check_frame(s.scan, frame(100, 100, 101, 1636, 500, 400, 500, 100));
    // The frame reaches row 1636 of a 1024-row picture, so the verdict is not asserted, just the
    // table entries.
    EXPECT_EQ(resample_tables.x_shift[15], 2);
    EXPECT_EQ(resample_tables.x_shift[6], 1);
}

TEST(Resample, ShiftEntriesWrapTo16Bits) {
    OpenScan s(blank_bmp(1024, 1024));
    // 200 pixels per row: entry i is 51200 i, far beyond 16 bits.
    check_frame(s.scan, frame(100, 100, 300, 101, 500, 400, 500, 100));
    EXPECT_EQ(resample_tables.x_shift[1], int16_t(51200 - 65536));
    // 153600 - 2 * 65536 = 22528: two wraps bring the entry back to a positive value, whereas
    // entry 1 is -14336.
    EXPECT_EQ(resample_tables.x_shift[3], int16_t(uint16_t(153600 % 65536)));
}

TEST(Resample, PixelLeftOfTheSlantedEdgeIsSkipped) {
    // Left edge 10 pixels right over 256 rows; its shift is 4 pixels at rows
    // 100 and 110 below the top. (13, 110) lies one pixel left of the edge,
    // (14, 120) on it.
    auto ink = [](int x, int y) { return (x == 13 && y == 110) || (x == 14 && y == 120); };
    // The edge moves 10/256 pixel a row: 1000/256 and 1100/256 both round to 4, which puts it at x
    // = 14. The right side leans equally, so the straightened width is 266 - 10 = 256 and one
    // pixel inks one cell.
    Resampled r(make_bmp(320, 320, ink), frame(10, 10, 20, 266, 276, 266, 276, 10));
    ASSERT_EQ(r.check, FrameCheck::Ok);
    ASSERT_EQ(resample_tables.width, 256);
    ASSERT_EQ(resample_tables.height, 256);
    int inked = 0;
    // The sum counts inked cells, and a leftover 0xAA would push it far past 1.
    for (uint8_t c : r.bitmap) inked += c;
    EXPECT_EQ(inked, 1);
    EXPECT_EQ(r.at(0, 110), 1);
    EXPECT_EQ(r.at(0, 100), 0);
}

TEST(Resample, RefusesFramesTheTablesCannotHold) {
    OpenScan big(blank_bmp(1100, 1100));
    OpenScan small(blank_bmp(100, 100));  // row_bits 128
    OpenScan start_sized(blank_bmp(640, 640));
    struct Case {
        const char* what;
        const ScanFile* scan;
        Frame f;
        FrameCheck expected;
    };
    const Frame start_up = frame(49, 26, 56, 608, 607, 603, 604, 18);
    // The pairs pin the limits: a box side of 999 passes and 1000 does not, a straightened side of
    // 8 passes and 7 does not. Far edges are exclusive, so x + w = 128 fits 128 row bits. The
    // empty box also has a top edge without width, yet BoxSize is expected: the box is judged
    // before the edges. The straightened height of 7 is 107 less the top edge's drop of 100 at
    // column 100.
    const Case cases[] = {
        {"start-up corners on a small picture", &small.scan, start_up, FrameCheck::OutsidePicture},
        {"start-up corners on a picture they fit", &start_sized.scan, start_up, FrameCheck::Ok},
        {"empty box", &big.scan, upright(10, 10, 0, 50), FrameCheck::BoxSize},
        {"negative box height", &big.scan, frame(10, 60, 10, 70, 60, 10, 60, 60),
         FrameCheck::BoxSize},
        {"box 1000 wide", &big.scan, upright(0, 0, 1000, 50), FrameCheck::BoxSize},
        {"box 999 wide", &big.scan, upright(0, 0, 999, 999), FrameCheck::Ok},
        {"left edge without height", &big.scan, frame(10, 10, 5, 10, 100, 100, 100, 10),
         FrameCheck::FlatEdge},
        {"top edge without width", &big.scan, frame(10, 10, 10, 100, 100, 100, 10, 5),
         FrameCheck::FlatEdge},
        // Left edge 1 pixel right per row: at row 100 it is 100 right.
        {"straightened width 7", &big.scan, frame(0, 0, 100, 100, 107, 100, 50, 0),
         FrameCheck::StraightSize},
        {"straightened width 8", &big.scan, frame(0, 0, 100, 100, 108, 100, 50, 0), FrameCheck::Ok},
        {"straightened height 7", &big.scan, frame(0, 0, 0, 50, 100, 107, 100, 100),
         FrameCheck::StraightSize},
        // Left edge leaning left: 100 pixels by the last row, width 1099.
        {"straightened width over 1000", &big.scan, frame(0, 0, -10, 100, 999, 999, 999, 0),
         FrameCheck::StraightSize},
        {"negative corner 0", &big.scan, upright(-1, 10, 50, 50), FrameCheck::OutsidePicture},
        {"box up to the padded row width", &small.scan, upright(0, 0, 128, 100), FrameCheck::Ok},
        {"box past the padded row width", &small.scan, upright(1, 0, 128, 100),
         FrameCheck::OutsidePicture},
        {"box past the last row", &small.scan, upright(0, 1, 50, 100), FrameCheck::OutsidePicture},
    };
    for (const Case& c : cases) EXPECT_EQ(check_frame(*c.scan, c.f), c.expected) << c.what;
}

// The frame must be refused before the first write, so a caller's earlier bitmap survives a bad
// frame.
TEST(Resample, RefusedFrameLeavesTheBitmapAlone) {
    Resampled r(make_bmp(100, 100, speckle), frame(49, 26, 56, 608, 607, 603, 604, 18));
    EXPECT_EQ(r.check, FrameCheck::OutsidePicture);
    for (uint8_t c : r.bitmap) ASSERT_EQ(c, 0xAA);
}
