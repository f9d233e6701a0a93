// glyphed-tool resample and convert on pictures: every lossless format gives
// the bytes the matching 1-bit BMP gives, JPEG within a few cells, corners
// are optional and in the original picture's pixels, --perspective maps the
// frame projectively, and an unreadable picture is one line with status 1
// and nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/picture_fixtures.h"
#include "support/temp_dir.h"
#include "image/tool_shell.h"

using namespace picture_fixtures;

namespace {

using tool_shell::quote;
using tool_shell::ToolResult;

class ToolPicture : public ::testing::Test {
  protected:
    test_support::TempDir dir{"glyphed-tool-picture"};
    std::string path(const std::string& name) const { return dir.file(name); }

    ToolResult tool(const std::string& args) const {
        return tool_shell::run(args, path("stderr.txt"));
    }
    // resample of a file into out.dm; its bytes (empty on failure).
    Bytes resample(const Bytes& file, const std::string& options, const char* name = "in") {
        EXPECT_TRUE(bmp_fixtures::write_file(path(name), file));
        std::filesystem::remove(path("out.dm"));
        const ToolResult r =
            tool("resample " + quote(path(name)) + " " + options + " -o " + quote(path("out.dm")));
        EXPECT_EQ(r.status, 0) << r.err;
        return bmp_fixtures::read_file(path("out.dm"));
    }
};

constexpr const char* FRAME = "--corners 20,30,28,570,585,578,575,22";

int differing_cells(const Bytes& a, const Bytes& b) {
    int n = 0;
    for (size_t i = 4; i < a.size() && i < b.size(); ++i) n += __builtin_popcount(a[i] ^ b[i]);
    return n;
}

}  // namespace

TEST_F(ToolPicture, EveryFormatResamplesToTheBytesOfItsOneBitBmp) {
    const Grey g = glyph_picture(600);
    const Bytes expected = resample(glyph_bmp(600), FRAME, "glyph.bmp");
    ASSERT_EQ(expected.size(), 4u + 256 * 32);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"PNG", write_png(g)},
        {"TIFF", write_tiff(g)},
        {"PGM", write_pgm(g)},
        {"BMP 8-bit", write_bmp(g, BmpKind::Palette8)},
        {"BMP 24-bit", write_bmp(g, BmpKind::Rgb24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(resample(c.file, FRAME) == expected);
    }
    const int jpeg =
        differing_cells(resample(write_jpeg(g, JpegKind::Colour, 75), FRAME), expected);
    std::printf("resample of the JPEG at quality 75: %d of 65536 cells differ\n", jpeg);
    EXPECT_LE(jpeg, 60);
}

TEST_F(ToolPicture, CornersDefaultToTheWholePictureAndCountInOriginalPixels) {
    // 1500 x 900 reduces by 2: the whole picture is the frame 0,0 .. 750,450
    // of the reduced one, and corners on the original halve.
    const Grey big =
        grey_of(1500, 900, [](int x, int y) { return uint8_t((x / 2 + y / 2) % 7 ? 255 : 0); });
    const Grey reduced =
        grey_of(750, 450, [](int x, int y) { return uint8_t((x + y) % 7 ? 255 : 0); });
    const Bytes whole = resample(write_png(big), "");
    EXPECT_TRUE(whole == resample(write_pgm(reduced), "--corners 0,0,0,450,750,450,750,0", "ref"));
    EXPECT_TRUE(resample(write_png(big), "--corners 101,41,121,841,1301,861,1281,61") ==
                resample(write_pgm(reduced), "--corners 50,20,60,420,650,430,640,30", "ref"));
}

TEST_F(ToolPicture, ThresholdInvertAndPerspectiveChangeTheGrid) {
    // Grey 100 on 200: ink with --threshold 150, none with 50, and the
    // paper with --invert.
    const Grey g = grey_of(
        300, 300, [](int x, int y) { return uint8_t(x > 100 && x < 200 && y > 50 ? 100 : 200); });
    const Bytes file = write_pgm(g);
    const Bytes ink = resample(file, "--threshold 150");
    const Bytes none = resample(file, "--threshold 50");
    const Bytes paper = resample(file, "--threshold 150 --invert");
    EXPECT_TRUE(resample(file, "--threshold otsu") == ink);
    EXPECT_GT(differing_cells(ink, Bytes(ink.size(), 0)), 10000);
    EXPECT_EQ(differing_cells(none, Bytes(none.size(), 0)), 0);
    EXPECT_EQ(differing_cells(ink, paper), 65536);
    // A parallelogram frame: the projective mapping and the editor's
    // resampling both straighten it, but not cell for cell alike.
    const char* frame = "--corners 10,10,40,290,290,290,260,10";
    const Bytes editor = resample(file, frame),
                projective = resample(file, std::string(frame) + " --perspective");
    EXPECT_EQ(projective.size(), editor.size());
    EXPECT_GT(differing_cells(projective, Bytes(projective.size(), 0)), 10000);
    const ToolResult bow =
        tool("resample " + quote(path("in")) +
             " --corners 0,0,100,100,0,100,100,0 --perspective -o " + quote(path("x.dm")));
    EXPECT_EQ(bow.status, 1);
    EXPECT_NE(bow.err.find("convex"), std::string::npos) << bow.err;
}

TEST_F(ToolPicture, UnreadablePictureIsOneLineWithStatusOneAndNothingWritten) {
    const Bytes png = write_png(glyph_picture(100));
    const Bytes jpeg = write_jpeg(glyph_picture(100));
    for (const Bytes& bad : {bmp_fixtures::truncated(png, png.size() / 2),
                             bmp_fixtures::truncated(jpeg, jpeg.size() / 2)}) {
        ASSERT_TRUE(bmp_fixtures::write_file(path("bad"), bad));
        const ToolResult r =
            tool("resample " + quote(path("bad")) + " -o " + quote(path("never.dm")));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("never.dm")));
        const ToolResult c = tool("convert --image " + quote(path("bad")) +
                                  " --face 1 --code 8801 --font-dir " + quote(dir.str()));
        EXPECT_EQ(c.status, 1);
        EXPECT_EQ(c.err.find('\n'), c.err.size() - 1) << c.err;
        EXPECT_FALSE(std::filesystem::exists(path("foutline.e00")));
    }
}

TEST_F(ToolPicture, ConvertImageSavesWhatConvertBmpSavesForTheOneBitBmp) {
    std::filesystem::create_directory(path("a"));
    std::filesystem::create_directory(path("b"));
    ASSERT_TRUE(bmp_fixtures::write_file(path("glyph.png"), write_png(glyph_picture(600))));
    ASSERT_TRUE(bmp_fixtures::write_file(path("glyph.bmp"), glyph_bmp(600)));
    const std::string tail = std::string(" ") + FRAME + " --face 1 --code 8801 --font-dir ";
    ASSERT_EQ(tool("convert --image " + quote(path("glyph.png")) + tail + quote(path("a"))).status,
              0);
    ASSERT_EQ(tool("convert --bmp " + quote(path("glyph.bmp")) + tail + quote(path("b"))).status,
              0);
    const Bytes a = bmp_fixtures::read_file(path("a/foutline.e00"));
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == bmp_fixtures::read_file(path("b/foutline.e00")));
}

TEST_F(ToolPicture, VectorizeAndFontReadLargePicturesFromTheirFiles) {
    // A 4,200 x 4,200 grey picture (17.6 MB, more than a source read whole
    // may hold) with a dark square in its middle third: read as it streams.
    const int side = 4200;
    std::string pgm = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    const size_t header = pgm.size();
    pgm.resize(header + size_t(side) * side, char(230));
    for (int y = side / 3; y < 2 * side / 3; ++y)
        std::fill_n(pgm.begin() + long(header + size_t(y) * side + side / 3), side / 3, char(20));
    ASSERT_TRUE(bmp_fixtures::write_file(path("u4E00.pgm"), Bytes(pgm.begin(), pgm.end())));
    const ToolResult v =
        tool("vectorize " + quote(path("u4E00.pgm")) + " -o " + quote(path("v.svg")));
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_NE(bmp_fixtures::read_file(path("v.svg")).size(), 0u);
    const ToolResult f = tool("font " + quote(path("u4E00.pgm")) + " -o " + quote(path("l.ufo")));
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_TRUE(std::filesystem::exists(path("l.ufo/glyphs/uni4E_00.glif")));
}

TEST_F(ToolPicture, VectorizeAndFontTakePicturesAsTheDotMatrixOfTheWholePicture) {
    // With the editor's resampling, the picture's grid (resample of the
    // whole picture) as a dot-matrix file gives the same outlines as the
    // picture itself.
    const Bytes png = write_png(glyph_picture(600));
    const Bytes dm = resample(png, "");
    ASSERT_EQ(dm.size(), 4u + 256 * 32);
    ASSERT_TRUE(bmp_fixtures::write_file(path("u4E2D.png"), png));
    ASSERT_TRUE(bmp_fixtures::write_file(path("u4E2D.dm"), dm));
    ASSERT_EQ(tool("vectorize " + quote(path("u4E2D.png")) + " --legacy-resample -o " +
                   quote(path("p.svg")))
                  .status,
              0);
    ASSERT_EQ(tool("vectorize " + quote(path("u4E2D.dm")) + " -o " + quote(path("m.svg"))).status,
              0);
    const Bytes svg = bmp_fixtures::read_file(path("p.svg"));
    EXPECT_GT(svg.size(), 100u);
    EXPECT_TRUE(svg == bmp_fixtures::read_file(path("m.svg")));
    // --invert makes the paper the ink: another glyph.
    ASSERT_EQ(tool("vectorize " + quote(path("u4E2D.png")) + " --legacy-resample --invert -o " +
                   quote(path("i.svg")))
                  .status,
              0);
    EXPECT_FALSE(bmp_fixtures::read_file(path("i.svg")) == svg);
    // Picture options leave a dot-matrix input as it is.
    ASSERT_EQ(tool("vectorize " + quote(path("u4E2D.dm")) + " --invert -o " + quote(path("x.svg")))
                  .status,
              0);
    EXPECT_TRUE(bmp_fixtures::read_file(path("x.svg")) == svg);

    ASSERT_EQ(
        tool("font " + quote(path("u4E2D.png")) + " --legacy-resample -o " + quote(path("p.ufo")))
            .status,
        0);
    ASSERT_EQ(tool("font " + quote(path("u4E2D.dm")) + " -o " + quote(path("m.ufo"))).status, 0);
    int glyphs = 0;
    for (const auto& e : std::filesystem::directory_iterator(path("p.ufo/glyphs"))) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(bmp_fixtures::read_file(e.path().string()) ==
                    bmp_fixtures::read_file(path("m.ufo/glyphs/" + name)))
            << name;
        ++glyphs;
    }
    EXPECT_GE(glyphs, 2);  // the glyph and contents.plist
    // A picture the reader refuses names the file and the reason.
    ASSERT_TRUE(bmp_fixtures::write_file(path("u4E2E.png"), bmp_fixtures::truncated(png, 200)));
    const ToolResult bad = tool("font " + quote(path("u4E2E.png")) + " -o " + quote(path("b.ufo")));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("u4E2E.png: PNG"), std::string::npos) << bad.err;
}
