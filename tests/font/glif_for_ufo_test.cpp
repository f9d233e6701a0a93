// A glyph's .glif made ready for a UFO where it is traced: the document and
// box the UFO writer would make of the plain document (its vertical metrics
// added, its box read back), and the coordinates written as "%.8f" writes
// the nearest 1/256.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fit/outline_fits.h"
#include "fontfile/cjk_metadata.h"
#include "fontfile/glif_for_ufo.h"
#include "fontfile/placed_documents.h"
#include "geometry/outline_offset.h"
#include "image/matrix_reader.h"
#include "model/model.h"
#include "pipeline/glyph_outlines.h"

namespace {

namespace fs = std::filesystem;

// The text of a coordinate as it was always written.
std::string printed(double v) {
    // The "%.8f" of 1e300 takes 301 digits, a point and 8 decimals, and the largest double has 309
    // digits, so 400 characters hold any finite double with its sign and end byte.
    char text[400];
    // A multiple of 1/256 has at most eight decimals (1/256 is 0.00390625), so printing it cuts
    // nothing off. std::round takes halves away from zero: 0.5/256 becomes 1/256 and -0.5/256
    // becomes -1/256.
    std::snprintf(text, sizeof text, "%.8f", std::round(v * 256) / 256);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // -0.001 * 256 is -0.256, which rounds to a negative zero and prints as "-0.00000000";
    // stripped to "-0", it must still read "0".
    return s == "-0" ? "0" : s;
}

placed_contour one_point(double x, double y) {
    placed_contour c;
    c.segments.push_back({curve_kind::line, {x, y}, {}, {}, {x, y}});
    c.smooth.push_back(0);
    return c;
}

TEST(GlifForUfo, CoordinatesAsPrintfWritesThem) {
    const double big = std::ldexp(1.0, 45);  // from here on, printf itself
    // Both zeros, ties, values beside a whole number and values on both sides of 2^45. 255.998 *
    // 256 is 65535.488 and gives 255.99609375, while 3.999999 goes up to 4.
    const double values[] = {
        0,          -0.0,  0.001,    -0.001, 0.5 / 256,    -0.5 / 256, 1.5 / 256,     1.0 / 256,
        -1.0 / 256, 12.75, -12.75,   224,    -31.99609375, 255.998,    1e6 + 1.0 / 3, -7e9,
        big - 1,    big,   -big * 3, 1e300,  0.1,          2.0 / 3,    -100.00390625, 3.999999};
    for (double v : values) {
        const std::string glif =
            glif_placed_document({one_point(v, 0)}, "a", std::nullopt, 0, glif_numbers::binary_256);
        EXPECT_NE(glif.find("<point x=\"" + printed(v) + "\" y=\"0\" type=\"line\"/>"),
                  std::string::npos)
            << v << "\n"
            << glif;
    }
}

// Two absent boxes are equal. Two present ones are compared byte for byte, which is stricter than
// ==: a floating member that is -0 on one side and 0 on the other counts as a difference.
bool same_box(const std::optional<glif_box>& a, const std::optional<glif_box>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || std::memcmp(&*a, &*b, sizeof *a) == 0;
}

// The ready document against the writer's own steps over the same outlines.
void expect_as_the_writer(const std::vector<placed_contour>& outlines, int row,
                          const std::string& what) {
    std::optional<glif_box> ink;
    const std::string ready = glif_placed_document_for_ufo(outlines, "uni4E00", 0x4E00, row, ink);
    const std::string plain = glif_with_vertical_metrics(
        glif_placed_document(outlines, "uni4E00", 0x4E00, row, glif_numbers::binary_256), row);
    EXPECT_EQ(ready, plain) << what;
    // The expected box is read from the finished text, so the rounding to 1/256 is already in it;
    // a box taken from the unrounded outlines could differ.
    EXPECT_TRUE(same_box(ink, glif_ink_box(plain))) << what;
}

TEST(GlifForUfo, TracedGlyphsAsTheWriterMakesThem) {
    std::vector<fs::path> files;
    for (const auto& e :
         fs::directory_iterator(fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden" / "glyphs"))
        if (e.path().extension() == ".dm") files.push_back(e.path());
    files.push_back(fs::path(GLYPHED_SOURCE_DIR) / "examples" / "busy.dm");
    // A glyph folder without .dm files would otherwise leave the loops almost nothing to compare,
    // and the test would still pass.
    ASSERT_GT(files.size(), 10u);
    for (const fs::path& f : files)
        for (bool fit : {false, true}) {
            reset_model();
            FILE* in = std::fopen(f.c_str(), "rb");
            ASSERT_TRUE(in) << f;
            ASSERT_EQ(read_matrix(in, glyph.glyph_bitmap), MatrixRead::Ok) << f;
            std::fclose(in);
            const glyph_contours outlines = trace_glyph_outlines(fit);
            for (outline_place place : {outline_place::ink_edge, outline_place::centre_line})
                for (int row : {224, 0, -37})
                    expect_as_the_writer(place_glyph(outlines, place), row,
                                         f.filename().string() + (fit ? " fitted" : ""));
        }
}

TEST(GlifForUfo, OddOutlinesAsTheWriterMakesThem) {
    auto contour = [](std::vector<curve_segment> segments) {
        placed_contour c;
        // The flags are sized before the move, since afterwards segments no longer tells how many
        // there were.
        c.smooth.assign(segments.size(), 1);
        c.segments = std::move(segments);
        return c;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<placed_contour> outlines;
    } cases[] = {
        {"no outline", {}},
        {"an empty contour", {placed_contour{}}},
        {"quadratic and cubic, a point near -0",
         {contour({{curve_kind::quadratic, {0, 0}, {-100, 50}, {}, {0, 100}},
                   {curve_kind::cubic, {0, 100}, {60, 140}, {120, -40}, {-0.001, 0.0004}}})}},
        {"a lone point that rounds to -0", {one_point(-0.001, 224.001)}},
        {"far away",
         {contour({{curve_kind::line, {1e15, -3e14}, {}, {}, {2e15, 1}},
                   {curve_kind::line, {2e15, 1}, {}, {}, {1e15, -3e14}}})}},
        {"not a number", {one_point(nan, 3), one_point(4, 5)}},
        {"infinite", {one_point(inf, 3), one_point(-inf, 5)}},
    };
    // Row 224 is what makes the lone point at 224.001 odd: it lies 0.001 past that row, so its
    // height is as close to zero as its x of -0.001.
    for (const Case& c : cases) expect_as_the_writer(c.outlines, 224, c.what);
}

}  // namespace
