// The picture reader: every format reads to the same 1-bit picture as the
// 1-bit BMP of the glyph, resamples to the same grid, large pictures are
// reduced, thresholds and inversion, and damaged or hostile files refused.
#include "image/picture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "image/picture_grey.h"
#include "image/scan_test_util.h"
#include "support/picture_fixtures.h"

using namespace picture_fixtures;
using image_test::file_of;

namespace {

// Pictures are built in memory, written out in many formats and read back through the picture
// reader, then compared with a 1-bit BMP or a grid taken from the same drawing. One path opens the
// bytes and collects the BMP that the scan reader would get, with the factor, format and error
// beside it. The other writes the bytes to a temporary file and resamples a frame of it into a 256
// x 256 grid. Equality is mostly byte for byte, so a shifted row, a stray padding bit or a
// different rounding shows up; JPEG grids get a small tolerance. Other tests work directly on grey
// pixels and the reducer.
struct Opened {
    bool ok = false;
    std::string error;
    Bytes bmp;  // the 1-bit BMP the scan reader gets
    int reduce = 1;
    PictureFormat format = PictureFormat::OneBitBmp;
};

// Runs the reader on bytes held in memory and copies out what it hands on. Format and factor are
// copied even when opening fails, while the BMP bytes stay empty then.
Opened open_bytes(const Bytes& bytes, PictureOptions options = {}) {
    Opened r;
    FILE* f = file_of(bytes);
    SourcePicture source;
    r.ok = open_source_picture(f, options, source, r.error);
    r.format = source.format;
    r.reduce = source.reduce;
    if (r.ok) {
        // What the scan reader will read: the in-memory BMP, or the file itself.
        std::rewind(source.file);
        uint8_t buf[4096];
        size_t n;
        // The last chunk is usually shorter than the buffer, so only the n bytes just read are
        // appended; a read of 0 ends the loop.
        while ((n = std::fread(buf, 1, sizeof buf, source.file)) > 0)
            r.bmp.insert(r.bmp.end(), buf, buf + n);
    }
    // The source goes first because its file may be f itself, so f has to outlive it.
    source.close();
    std::fclose(f);
    return r;
}

// Per process: ctest runs the tests of this file side by side.
std::string temp_path(const char* name) {
    // Two processes running tests at once differ in the pid, and two files within one test differ
    // in the name, so neither overwrites the other's picture.
    return std::string(::testing::TempDir()) + "/glyphed-picture-" + std::to_string(getpid()) +
           "-" + name;
}

// Outcome of one resampling: 65536 cells, 256 x 256, which mean something when ok is true;
// otherwise error holds the message.
struct Grid {
    bool ok;
    std::string error;
    std::vector<uint8_t> cells;
};

// Goes through a real file because this form of read_picture_as_bitmap takes a path. The write is
// checked with EXPECT, as gtest's ASSERT works only in functions returning void.
Grid grid_of(const Bytes& bytes, const PictureFrameOptions& o, const char* name = "in") {
    const std::string path = temp_path(name);
    EXPECT_TRUE(bmp_fixtures::write_file(path, bytes));
    // Cells start at 9, a value that is neither paper (0) nor ink (1), so a cell left unwritten
    // can be told from a real result.
    Grid g{false, "", std::vector<uint8_t>(65536, 9)};
    g.ok = read_picture_as_bitmap(path.c_str(), o, g.cells.data(), g.error);
    std::remove(path.c_str());
    return g;
}

// Takes the corners as x, y pairs: c[0], c[1] is corner 0 and c[6], c[7] corner 3. The frames here
// go top left, bottom left, bottom right, top right. Passing the array by reference makes the
// compiler refuse any length but 8.
PictureFrameOptions framed(const int16_t (&c)[8]) {
    PictureFrameOptions o;
    o.has_corners = true;
    for (int i = 0; i < 4; ++i) {
        o.corners.x[i] = c[2 * i];
        o.corners.y[i] = c[2 * i + 1];
    }
    return o;
}

// Counts unequal cells by adding each comparison as 0 or 1. The length comes from a alone, so b
// must be at least as long.
int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// CRC-32 of PNG chunks.
uint32_t crc32_of(const uint8_t* p, size_t n) {
    // The register starts as all ones and is complemented at the end, as PNG asks; leaving out
    // either step gives a different checksum.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Works bit by bit from the low end. 0u - (c & 1) is all ones when the low bit is set and
        // 0 otherwise, so the polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A slanted frame well inside the 600 x 600 glyph.
constexpr int16_t GLYPH_FRAME[8] = {20, 30, 28, 570, 585, 578, 575, 22};

}  // namespace

// A 1-bit BMP of make_bmp's layout stored top-down: rows reversed, the
// height negative.
Bytes top_down(Bytes bmp) {
    // Header fields are little-endian. The top byte is widened to unsigned before the shift, since
    // a byte of 128 or more moved up by 24 would not fit a signed int.
    const int32_t height =
        int32_t(bmp[22] | bmp[23] << 8 | bmp[24] << 16 | uint32_t(bmp[25]) << 24);
    const int32_t width = int32_t(bmp[18] | bmp[19] << 8 | bmp[20] << 16 | uint32_t(bmp[21]) << 24);
    // Rows are padded to 4 bytes: a width of 100 gives (100 + 31) / 32 * 4 = 16 bytes. Only the
    // low two bytes of the data offset are read, enough for the small headers used here.
    const size_t at = bmp[10] | bmp[11] << 8, stride = size_t((width + 31) / 32 * 4);
    // Swaps whole rows from both ends towards the middle. With an odd height the middle row is met
    // by y == z and stays where it is.
    for (int y = 0, z = height - 1; y < z; ++y, --z)
        std::swap_ranges(bmp.begin() + long(at + size_t(y) * stride),
                         bmp.begin() + long(at + size_t(y + 1) * stride),
                         bmp.begin() + long(at + size_t(z) * stride));
    // The sign of the height is what marks the row order, so it must change together with the
    // rows. A height of 40 becomes 0xFFFFFFD8, stored as D8 FF FF FF.
    const uint32_t negative = uint32_t(-height);
    for (int i = 0; i < 4; ++i) bmp[size_t(22 + i)] = uint8_t(negative >> (8 * i));
    return bmp;
}

// Each case is checked three ways against the 1-bit BMP: the BMP the reader makes, the grid read
// by path and the grid read from memory. The first comparison tells a decoding error from one in
// the resampling.
TEST(PictureRead, EveryLosslessFormatGivesTheOneBitPictureAndItsGrid) {
    const Grey g = glyph_picture(600);
    const Bytes expected = glyph_bmp(600);
    // The reference is resampled from the 1-bit BMP itself, so the grids of the other formats are
    // measured against a file that needs no grey conversion.
    const Grid reference = grid_of(expected, framed(GLYPH_FRAME), "ref");
    ASSERT_TRUE(reference.ok) << reference.error;
    const struct {
        const char* what;
        Bytes file;
        PictureFormat format;
    } cases[] = {
        {"PNG grey", write_png(g), PictureFormat::Png},
        {"PNG 16-bit", write_png(g, PngKind::Grey16), PictureFormat::Png},
        {"PNG RGB", write_png(g, PngKind::Rgb), PictureFormat::Png},
        {"PNG RGBA on white", write_png(g, PngKind::Rgba), PictureFormat::Png},
        {"PNG palette", write_png(g, PngKind::Palette), PictureFormat::Png},
        {"PNG interlaced", write_png(g, PngKind::GreyInterlaced), PictureFormat::Png},
        {"TIFF strips", write_tiff(g), PictureFormat::Tiff},
        {"TIFF one strip", write_tiff(g, TiffKind::OneStrip), PictureFormat::Tiff},
        {"TIFF tiled", write_tiff(g, TiffKind::Tiled), PictureFormat::Tiff},
        {"TIFF separate planes", write_tiff(g, TiffKind::Separate), PictureFormat::Tiff},
        {"TIFF bottom-left", write_tiff(g, TiffKind::BottomLeft), PictureFormat::Tiff},
        {"TIFF bilevel G4", write_tiff(g, TiffKind::MinIsWhite1), PictureFormat::Tiff},
        {"TIFF 16-bit", write_tiff(g, TiffKind::Grey16), PictureFormat::Tiff},
        {"TIFF 4-bit palette", write_tiff(g, TiffKind::Palette4), PictureFormat::Tiff},
        {"PGM", write_pgm(g), PictureFormat::Pnm},
        {"PPM", write_ppm(g), PictureFormat::Pnm},
        {"PBM", write_pbm(g), PictureFormat::Pbm},
        {"BMP 8-bit", write_bmp(g, BmpKind::Palette8), PictureFormat::Bmp},
        {"BMP 4-bit", write_bmp(g, BmpKind::Palette4), PictureFormat::Bmp},
        {"BMP 24-bit", write_bmp(g, BmpKind::Rgb24), PictureFormat::Bmp},
        {"BMP 24-bit top-down", write_bmp(g, BmpKind::Rgb24TopDown), PictureFormat::Bmp},
        {"BMP 32-bit bit fields", write_bmp(g, BmpKind::Bitfields32), PictureFormat::Bmp},
        {"BMP 1-bit top-down", top_down(expected), PictureFormat::OneBitBmp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        const Opened r = open_bytes(c.file);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.format, c.format);
        // Both sides are 600, under the limit of 1000, so nothing may be averaged; otherwise the
        // byte comparison below could not hold.
        EXPECT_EQ(r.reduce, 1);
        EXPECT_TRUE(r.bmp == expected);
        const Grid grid = grid_of(c.file, framed(GLYPH_FRAME));
        ASSERT_TRUE(grid.ok) << grid.error;
        EXPECT_TRUE(grid.cells == reference.cells);
        // The same from the bytes in memory.
        std::vector<uint8_t> cells(65536, 9);
        std::string error;
        ASSERT_TRUE(read_picture_as_bitmap(c.file.data(), c.file.size(), framed(GLYPH_FRAME),
                                           cells.data(), error))
            << error;
        EXPECT_TRUE(cells == reference.cells);
    }
}

// Netpbm samples in grey: scaled by the maximum value (at or above it is
// white), a colour sample's three channels weighed into one.
TEST(PictureRead, NetpbmSamplesScaleByTheirMaximum) {
    // Expected values are sample * 255 / maximum with fractions dropped: 7 of 15 gives 119, and 50
    // of 100 gives 127.5 and so 127. Two-byte samples are high byte first: 1, 244 is 256 + 244 =
    // 500, which of 1000 is again 127. The 200 in the picture of maximum 15 must be held at 255
    // rather than wrap.
    const struct {
        const char* what;
        Bytes file;
        std::vector<uint8_t> grey;
    } cases[] = {
        {"PGM of 255", with_text("P5 3 1 255\n", {0, 128, 255}), {0, 128, 255}},
        {"PGM of 15", with_text("P5 4 1\n15\n", {0, 7, 15, 200}), {0, 119, 255, 255}},
        {"PPM of 100", with_text("P6 2 1 100 ", {100, 0, 0, 50, 50, 50}), {77, 127}},
        {"PGM of 1000, two bytes a sample",
         with_text("P5 3 1 1000\n", {0, 0, 1, 244, 3, 232}),
         {0, 127, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = file_of(c.file);
        GreyPicture picture;
        std::string error;
        ASSERT_TRUE(read_grey_picture(f, picture, error)) << error;
        std::fclose(f);
        EXPECT_EQ(picture.grey, c.grey);
    }
}

// JPEG is lossy, so pixels near stroke edges may fall on the other side of the threshold and the
// exact comparison of the other formats cannot be used.
TEST(PictureRead, JpegComesWithinAFewCells) {
    const Grey g = glyph_picture(600);
    const Grid reference = grid_of(glyph_bmp(600), framed(GLYPH_FRAME), "ref");
    ASSERT_TRUE(reference.ok);
    const struct {
        const char* what;
        JpegKind kind;
    } cases[] = {{"grey", JpegKind::Grey},
                 {"colour", JpegKind::Colour},
                 {"progressive", JpegKind::Progressive},
                 {"Adobe CMYK", JpegKind::AdobeCmyk}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Grid grid = grid_of(write_jpeg(g, c.kind), framed(GLYPH_FRAME));
        ASSERT_TRUE(grid.ok) << grid.error;
        const int diff = differing(grid.cells, reference.cells);
        // Printed on success too, so a slow drift towards the limit can be seen before the test
        // fails.
        std::printf("JPEG %s at quality 90: %d of 65536 cells differ\n", c.what, diff);
        // 60 cells are under 0.1 % of the grid.
        EXPECT_LE(diff, 60);
    }
}

// A JPEG read for a part of it holds a part covering that part, with the
// pixels of the whole picture's decoding; damaged data is refused as
// before. A CMYK file is read whole.
TEST(PictureRead, JpegPartHoldsTheWholePicturesPixels) {
    // Ink and paper both carry a texture, greys 20 to 69 and 200 to 254, so a part placed even one
    // pixel off differs nearly everywhere instead of just along the strokes.
    const Grey g = grey_of(500, 420, [](int x, int y) {
        return uint8_t(glyph_ink(x % 250, y % 250, 250) ? 20 + (x * y) % 50 : 200 + (x ^ y) % 55);
    });
    // A null window asks for the whole picture. The file is closed before the result is returned,
    // so a failed read leaves nothing open.
    auto read = [](const Bytes& file, const PictureWindow* window, GreyPicture& out) {
        FILE* f = file_of(file);
        std::string error;
        const bool ok = read_grey_picture(f, out, error, window);
        std::fclose(f);
        return ok;
    };
    for (JpegKind kind : {JpegKind::Grey, JpegKind::Colour, JpegKind::Progressive}) {
        SCOPED_TRACE(int(kind));
        const Bytes file = write_jpeg(g, kind);
        GreyPicture whole;
        ASSERT_TRUE(read(file, nullptr, whole));
        ASSERT_EQ(whole.grey.size(), size_t(500) * 420);
        // Windows are x0, y0, x1, y1 with the ends exclusive: one in the middle, one at the top
        // left corner, one ending exactly at the right and bottom edges, and one reaching past all
        // four sides.
        const PictureWindow windows[] = {
            {100, 37, 333, 290}, {0, 0, 17, 9}, {483, 401, 500, 420}, {-5, -5, 600, 600}};
        for (const PictureWindow& w : windows) {
            GreyPicture part;
            ASSERT_TRUE(read(file, &w, part));
            // width and height stay those of the full picture; left, top, columns and rows tell
            // which part the pixels cover.
            EXPECT_EQ(part.width, 500);
            EXPECT_EQ(part.height, 420);
            // The part may be larger than asked for but must contain the window clipped to the
            // picture. For the window from -5 to 600 that means starting at 0, 0 and reaching 500,
            // 420.
            ASSERT_LE(part.left, std::max(0L, w.x0));
            ASSERT_LE(part.top, std::max(0L, w.y0));
            ASSERT_GE(part.left + part.columns, std::min(500L, w.x1));
            ASSERT_GE(part.top + part.rows, std::min(420L, w.y1));
            ASSERT_EQ(part.grey.size(), size_t(part.columns) * size_t(part.rows));
            int differ = 0;
            // Pixel (x, y) of the part is pixel (left + x, top + y) of the whole, whose rows are
            // 500 long; the part's own rows are columns long.
            for (int y = 0; y < part.rows; ++y)
                for (int x = 0; x < part.columns; ++x)
                    differ += part.grey[size_t(y) * size_t(part.columns) + size_t(x)] !=
                              whole.grey[size_t(part.top + y) * 500 + size_t(part.left + x)];
            EXPECT_EQ(differ, 0);
        }
        GreyPicture part;
        const PictureWindow middle = windows[0];
        ASSERT_TRUE(read(file, &middle, part));
        // The comparisons above would also pass if the reader returned the whole picture each
        // time. The middle window is 233 x 253 = 58949 pixels of 210000, so a part under half
        // leaves room for extra margins but not for that.
        EXPECT_LT(size_t(part.columns) * size_t(part.rows), whole.grey.size() / 2);
        // Cut anywhere, above the part, in it or below: refused as the whole is.
        for (double kept : {0.2, 0.5, 0.75, 0.9, 0.98}) {
            const Bytes cut_file(file.begin(), file.begin() + long(double(file.size()) * kept));
            GreyPicture cut_whole;
            EXPECT_FALSE(read(cut_file, nullptr, cut_whole)) << kept;
            EXPECT_FALSE(read(cut_file, &middle, part)) << kept;
        }
    }
    const PictureWindow middle{100, 37, 333, 290};
    GreyPicture cmyk;
    ASSERT_TRUE(read(write_jpeg(g, JpegKind::AdobeCmyk), &middle, cmyk));
    EXPECT_EQ(cmyk.grey.size(), size_t(500) * 420);
}

// Covers what is passed through untouched and what has to be rewritten. Comparing complete files
// after inversion also checks the padding, since flipping whole bytes would set the 28 spare bits
// of each row.
TEST(PictureRead, OneBitBmpGoesAsItIsAndInvertFlipsOnlyPictureBits) {
    // 100 pixels wide: 28 padding bits per row, which must stay clear.
    const Bytes bmp =
        bmp_fixtures::make_bmp(100, 40, [](int x, int y) { return (x + y) % 3 == 0; });
    const Opened plain = open_bytes(bmp);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.format, PictureFormat::OneBitBmp);
    EXPECT_TRUE(plain.bmp == bmp);
    // So does a file of no known kind, even one the BMP reader refuses.
    const Bytes junk = {'h', 'e', 'l', 'l', 'o'};
    // Opening succeeds because the bytes are merely handed on; refusing them is left to the scan
    // reader.
    EXPECT_TRUE(open_bytes(junk).ok);
    EXPECT_TRUE(open_bytes(junk).bmp == junk);

    PictureOptions invert;
    invert.invert = true;
    const Opened inverted = open_bytes(bmp, invert);
    ASSERT_TRUE(inverted.ok) << inverted.error;
    EXPECT_TRUE(inverted.bmp ==
                bmp_fixtures::make_bmp(100, 40, [](int x, int y) { return (x + y) % 3 != 0; }));
    // Stored top-down it reads the same, inverted or not.
    const Opened upright = open_bytes(top_down(bmp)), flipped = open_bytes(top_down(bmp), invert);
    ASSERT_TRUE(upright.ok) << upright.error;
    ASSERT_TRUE(flipped.ok) << flipped.error;
    EXPECT_TRUE(upright.bmp == bmp);
    EXPECT_TRUE(flipped.bmp == inverted.bmp);
    // A 1-bit BMP the scan reader refuses is refused when inverted too.
    EXPECT_FALSE(open_bytes(bmp_fixtures::truncated(bmp, 300), invert).ok);
    // The full file needs 62 + 40 * 16 = 702 bytes, so 300 cut into its rows. Top-down rows have
    // to be turned over first, so the shortage is found at opening even without inversion.
    EXPECT_FALSE(open_bytes(bmp_fixtures::truncated(top_down(bmp), 300)).ok);
}

TEST(PictureRead, FilesTheScanReaderTakesGiveTodaysGridAndRefusals) {
    // 1-bit BMPs and files of no known kind: read_picture_as_bitmap gives
    // exactly what the scan reader and the resampling give on the file.
    using namespace bmp_fixtures;
    const Bytes scan = sample_scan();
    // Width and height both read as 0x5A5A = 23130, far more rows than 5000 bytes can hold.
    Bytes headerless(5000, 0x5A);  // no signature: widths from bytes 18..25
    const struct {
        const char* what;
        Bytes file;
        int16_t frame[8];
    } cases[] = {
        {"sample scan", scan, {60, 50, 72, 562, 584, 574, 572, 62}},
        {"no white entry", without_white(scan), {60, 50, 72, 562, 584, 574, 572, 62}},
        {"truncated", truncated(scan, 30000), {60, 50, 72, 562, 584, 574, 572, 62}},
        {"zero height", with_fields(scan, 660, 0), {60, 50, 72, 562, 584, 574, 572, 62}},
        {"frame outside", scan, {600, 50, 612, 562, 700, 574, 690, 62}},
        {"no signature", headerless, {0, 0, 0, 40, 40, 40, 40, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = file_of(c.file);
        ScanFile sf;
        const ScanCheck check = read_scan_header(f, sf);
        std::vector<uint8_t> want(65536, 9);
        Frame frame{};
        for (int i = 0; i < 4; ++i) frame.x[i] = c.frame[2 * i], frame.y[i] = c.frame[2 * i + 1];
        // Resampling runs only on an accepted header, as the scan's fields are not usable
        // otherwise. The Ok put in its place is harmless, because want_ok and the expected message
        // both look at the header check as well.
        const FrameCheck fc =
            check == ScanCheck::Ok ? resample_scan(sf, frame, want.data()) : FrameCheck::Ok;
        std::fclose(f);
        // The grid is compared only when both steps succeed; on a refusal the message must be the
        // scan reader's own text, header errors taking precedence over frame errors.
        const Grid got = grid_of(c.file, framed(c.frame));
        const bool want_ok = check == ScanCheck::Ok && fc == FrameCheck::Ok;
        EXPECT_EQ(got.ok, want_ok);
        if (want_ok)
            EXPECT_TRUE(got.cells == want);
        else
            EXPECT_EQ(got.error, check != ScanCheck::Ok ? describe_scan_check(check)
                                                        : describe_frame_check(fc));
    }
}

TEST(PictureRead, ThresholdsAndInvert) {
    // Grey levels 0, 60, 120, 180, 240 in columns: Otsu splits the two dark
    // ones from the rest or the three; a fixed level and invert move it.
    const Grey g = grey_of(50, 10, [](int x, int) { return uint8_t(x / 10 * 60); });
    // Draws one character per grey band from the resulting BMP, '#' where the bit is set.
    auto ink_columns = [&](PictureOptions o) {
        const Opened r = open_bytes(write_pgm(g), o);
        EXPECT_TRUE(r.ok);
        std::string s;
        for (int band = 0; band < 5; ++band) {
            // Takes the middle of each 10-pixel band. Band 2 gives x = 25, so byte 62 + 3 and mask
            // 0x80 >> 1. Offset 62 is the first stored row, and any row will do because the bands
            // run the full height.
            const int x = band * 10 + 5;
            s += (r.bmp[62 + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
        }
        return s;
    };
    // A pixel is ink when its grey is at or below the threshold: 59 leaves the level 60 as paper
    // and 60 takes it in, while 240 makes even the lightest band ink. Inverting swaps the two
    // after that decision, so "##..." becomes "..###".
    const struct {
        int threshold;
        bool invert;
        const char* ink;
    } cases[] = {
        {0, false, "#...."},
        {59, false, "#...."},
        {60, false, "##..."},
        {240, false, "#####"},
        {60, true, "..###"},
        {OTSU_THRESHOLD, false, "##..."},
        {OTSU_THRESHOLD, true, "..###"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        PictureOptions o;
        o.threshold = c.threshold;
        o.invert = c.invert;
        EXPECT_EQ(ink_columns(o), c.ink);
    }
}

// Sides are divided rounding up, and the larger result must stay below 1000. 1998 / 2 is 999, so 2
// is enough, but 1999 gives 1000 and needs 3. Likewise 2997 alone would fit with 3, while 2998
// rounds up to 1000 and forces 4.
TEST(PictureReduce, SmallestFactorBringingBothSidesUnder1000) {
    const struct {
        long w, h;
        int k;
    } cases[] = {{999, 999, 1}, {1000, 10, 2},   {10, 1000, 2},      {1998, 1998, 2},
                 {1999, 5, 3},  {4000, 3000, 5}, {30000, 30000, 31}, {2997, 2998, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(reduce_factor(c.w, c.h), c.k) << c.w << "x" << c.h;
        const int k = reduce_factor(c.w, c.h);
        EXPECT_LT((c.w + k - 1) / k, 1000);
        EXPECT_LT((c.h + k - 1) / k, 1000);
    }
}

TEST(PictureReduce, AreaAverageWithPartialEdgeBlocks) {
    // 1001 x 3 at k = 2: blocks of 2 x 2, the last column and row alone.
    GreyReducer r;
    std::string error;
    ASSERT_TRUE(r.start(1001, 3, error));
    ASSERT_EQ(r.k(), 2);
    ASSERT_EQ(r.out_width(), 501);
    ASSERT_EQ(r.out_height(), 2);
    for (int y = 0; y < 3; ++y) {
        // The buffer is asked for again for each row, filled completely, then handed over by push;
        // after the third row the short last block must be finished without a further call.
        uint8_t* row = r.row();
        for (int x = 0; x < 1001; ++x) row[x] = uint8_t((x * 7 + y * 50) % 256);
        r.push();
    }
    ASSERT_TRUE(r.complete());
    auto v = [](int x, int y) { return (x * 7 + y * 50) % 256; };
    const std::vector<uint8_t>& out = r.grey();
    // Averages are rounded to nearest by adding half the pixel count. The first block is 0, 7, 50
    // and 57: (114 + 2) / 4 = 29.
    EXPECT_EQ(out[0], (v(0, 0) + v(1, 0) + v(0, 1) + v(1, 1) + 2) / 4);
    EXPECT_EQ(out[100], (v(200, 0) + v(201, 0) + v(200, 1) + v(201, 1) + 2) / 4);
    // Edge blocks divide by the pixels they really hold. The last column has just 88 and 138 here,
    // giving (226 + 1) / 2 = 113; dividing by 4 would darken the border.
    EXPECT_EQ(out[500], (v(1000, 0) + v(1000, 1) + 1) / 2);
    EXPECT_EQ(out[501 + 3], (v(6, 2) + v(7, 2) + 1) / 2);
    EXPECT_EQ(out[501 + 500], v(1000, 2));
}

TEST(PictureReduce, LargePictureIsReducedAndCornersDividedByTheFactor) {
    // A 2400 x 1800 glyph picture reduces by 3 to 800 x 600; its corners in
    // the original's pixels, divided by 3 (truncating), frame the same grid
    // as the corners in the reduced picture on the 1-bit BMP of it.
    const Grey big = grey_of(2400, 1800, [](int x, int y) {
        return x >= 300 && x < 2100 && glyph_ink(x / 3 - 100, y / 3, 600) ? 0 : 255;
    });
    const Opened r = open_bytes(write_png(big));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.reduce, 3);
    const Bytes reduced = bmp_fixtures::make_bmp(
        800, 600, [](int x, int y) { return glyph_ink(x - 100, y, 600) && x >= 100 && x < 700; });
    EXPECT_TRUE(r.bmp == reduced);

    const int16_t original[8] = {302, 5, 310, 1796, 2099, 1795, 2098, 8};
    // Each value is the one above divided by 3 with the remainder dropped, for example 302 to 100,
    // 310 to 103 and 1796 to 598.
    const int16_t divided[8] = {100, 1, 103, 598, 699, 598, 699, 2};
    const Grid got = grid_of(write_png(big), framed(original));
    const Grid want = grid_of(reduced, framed(divided), "ref");
    ASSERT_TRUE(got.ok) << got.error;
    ASSERT_TRUE(want.ok) << want.error;
    EXPECT_TRUE(got.cells == want.cells);
}

TEST(PictureRead, WholePictureIsTheDefaultFrame) {
    const Bytes bmp = glyph_bmp(600);
    // The far corners lie at 600, one past the last pixel index 599: a frame runs along the outer
    // edges of the pixels.
    const int16_t whole[8] = {0, 0, 0, 600, 600, 600, 600, 0};
    const Grid dflt = grid_of(write_pgm(glyph_picture(600)), PictureFrameOptions{});
    const Grid given = grid_of(bmp, framed(whole), "ref");
    ASSERT_TRUE(dflt.ok) << dflt.error;
    ASSERT_TRUE(given.ok);
    EXPECT_TRUE(dflt.cells == given.cells);
}

TEST(PictureRead, DamagedAndHostileFilesAreRefusedWithOneLine) {
    const Grey g = glyph_picture(120);
    const Bytes png = write_png(g), jpeg = write_jpeg(g), tiff = write_tiff(g);
    // Works on its own copy of the bytes, so one good file can serve many damaged cases. The
    // offset plus the number of values must stay inside the file.
    auto patched = [](Bytes b, size_t at, std::initializer_list<uint8_t> v) {
        for (uint8_t x : v) b[at++] = x;
        return b;
    };
    auto cut = [](const Bytes& b, size_t n) { return bmp_fixtures::truncated(b, n); };
    // PNG IHDR width 40000 with its CRC fixed up.
    Bytes wide_png = patched(png, 16, {0, 0, 0x9C, 0x40});
    {
        // The chunk type starts at byte 12 and the checksum covers it and the 13 data bytes, 17 in
        // all, ending where the checksum is stored at 29. With a matching checksum it is the width
        // that is wrong, not the integrity of the chunk. PNG stores it high byte first.
        const uint32_t crc = crc32_of(wide_png.data() + 12, 17);
        wide_png =
            patched(wide_png, 29,
                    {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    }
    // JPEG SOF0 of a 60000 x 60000 picture.
    Bytes huge_jpeg = jpeg;
    // Looks for the marker FF C0 from behind the 2-byte start marker. Two length bytes and one
    // precision byte follow it, so height and width begin at i + 5; 0xEA60 is 60000. The loop
    // bound keeps all four patched bytes inside the file.
    for (size_t i = 2; i + 9 < huge_jpeg.size(); ++i)
        if (huge_jpeg[i] == 0xFF && huge_jpeg[i + 1] == 0xC0) {
            huge_jpeg = patched(huge_jpeg, i + 5, {0xEA, 0x60, 0xEA, 0x60});
            break;
        }
    // Only 2 x 2 pixels; its header is patched below to claim a width of 0x9C40 = 40000, so the
    // size has to be refused from the header.
    const Grey big = grey_of(2, 2, [](int, int) { return 0; });
    const struct {
        const char* what;
        Bytes file;
        const char* reason;  // part of the message
    } cases[] = {
        {"PNG truncated", cut(png, png.size() / 2), "PNG"},
        {"PNG header only", cut(png, 40), "PNG"},
        {"PNG bad CRC", patched(png, 40, {0x55, 0x55}), "PNG"},
        {"PNG 40000 wide", wide_png, "PNG"},
        {"JPEG truncated", cut(jpeg, jpeg.size() / 2), "JPEG"},
        {"JPEG only the markers", cut(jpeg, 200), "JPEG"},
        {"JPEG 60000 x 60000", huge_jpeg, "over 30000 pixels"},
        {"TIFF truncated", cut(tiff, tiff.size() / 2), "TIFF"},
        {"TIFF header only", cut(tiff, 8), "TIFF"},
        {"TIFF rotated", write_tiff(g, TiffKind::Rotated), "rotated"},
        {"TIFF 30001 wide", write_tiff(grey_of(30001, 1, [](int, int) { return 0; })),
         "over 30000"},
        {"PGM truncated", cut(write_pgm(g), 2000), "shorter"},
        {"PGM huge", with_text("P5 40000 40000 255\n", {1, 2, 3}), "size"},
        {"PGM 20000 x 20000", with_text("P5 20000 20000 255\n", {1, 2, 3}), "over 30000 pixels"},
        {"PGM zero maximum", with_text("P5 2 2 0\n", {0, 0, 0, 0}), "maximum"},
        {"PGM no size", with_text("P5\n#\n", {}), "size"},
        // A comment right behind a number, then a maximum too large for int.
        {"PGM comment after height", with_text("P5 10 2#02\n" + std::string(70, '3') + "\n", {}),
         "maximum"},
        {"PGM plain", with_text("P2 2 1 255\n0 255\n", {}), "plain"},
        {"PBM truncated", cut(write_pbm(g), 100), "shorter"},
        {"PBM plain bad pixel", with_text("P1 2 1\n1 2\n", {}), "PBM"},
        {"BMP truncated", cut(write_bmp(g, BmpKind::Rgb24), 3000), "shorter"},
        {"BMP RLE", patched(write_bmp(g, BmpKind::Palette8), 30, {1}), "RLE"},
        {"BMP 2 bits", patched(write_bmp(g, BmpKind::Palette8), 28, {2}), "2 bits per pixel"},
        {"BMP huge", patched(write_bmp(big, BmpKind::Rgb24), 18, {0x40, 0x9C, 0, 0}), "over 30000"},
        {"BMP unknown header", patched(write_bmp(g, BmpKind::Rgb24), 14, {41}), "header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Opened r = open_bytes(c.file);
        EXPECT_FALSE(r.ok);
        // Looking for a part of the message ties each refusal to its cause without fixing the full
        // wording, and also fails if the error is left empty.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}
