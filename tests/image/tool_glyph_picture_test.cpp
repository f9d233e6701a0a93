// vectorize and font on pictures by default: outlines on a finer grid with
// fractional positions, bad frames and options one line with nothing
// written, font --sources with options per line, and the notes about
// specks and empty glyphs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/glyph_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"
#include "image/tool_shell.h"

using namespace picture_fixtures;

namespace {

using tool_shell::quote;
using tool_shell::ToolResult;

class ToolGlyphPicture : public ::testing::Test {
  protected:
    test_support::TempDir dir{"glyphed-tool-glyph-picture"};
    std::string path(const std::string& name) const { return dir.file(name); }
    ToolResult tool(const std::string& args) const {
        return tool_shell::run(args, path("stderr.txt"));
    }
    std::string text(const std::string& name) const {
        const Bytes b = bmp_fixtures::read_file(path(name));
        return std::string(b.begin(), b.end());
    }
    static int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }
};

TEST_F(ToolGlyphPicture, PicturesTraceFinerThanTheGrid) {
    // A ring, 600 pixels across.
    const Grey ring = grey_of(600, 600, [](int x, int y) {
        const int d2 = (x - 300) * (x - 300) + (y - 300) * (y - 300);
        return d2 < 250 * 250 && d2 > 150 * 150 ? 0 : 255;
    });
    ASSERT_TRUE(bmp_fixtures::write_file(path("u4E2D.png"), write_png(ring)));
    const ToolResult r =
        tool("vectorize " + quote(path("u4E2D.png")) + " -o " + quote(path("a.glif")));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string glif = text("a.glif");
    // Curves, and positions between the grid's units.
    EXPECT_NE(glif.find("type=\"curve\""), std::string::npos);
    EXPECT_NE(glif.find(".", glif.find("<point")), std::string::npos);
    // --grid 256 traces the cells on the dot-matrix grid: lines through the
    // traced points, as the dot-matrix tracing gives them.
    ASSERT_EQ(
        tool("vectorize " + quote(path("u4E2D.png")) + " --grid 256 -o " + quote(path("b.svg")))
            .status,
        0);
    const std::string svg = text("b.svg");
    EXPECT_NE(svg.find(" L"), std::string::npos);
    EXPECT_EQ(svg.find(" C"), std::string::npos);
}

// A dot-matrix source stays on its grid: traced as the editor traces it, its
// cells' edges smoothed only when asked.
TEST_F(ToolGlyphPicture, DotMatrixSourcesAreSmoothedOnlyWhenAsked) {
    static uint8_t bm[glyph_fixtures::CELLS];
    glyph_fixtures::clear(bm);
    glyph_fixtures::draw_ring(bm, 128, 128, 100, 60);
    ASSERT_TRUE(glyph_fixtures::write_matrix_file(path("ring.dm"), bm));
    for (bool smooth : {false, true}) {
        SCOPED_TRACE(smooth);
        const ToolResult r = tool("vectorize " + quote(path("ring.dm")) +
                                  (smooth ? " --smooth" : "") + " -o " + quote(path("r.svg")));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(text("r.svg").find(" C") != std::string::npos, smooth);
    }
}

TEST_F(ToolGlyphPicture, BadFramesAndOptionsWriteNothing) {
    ASSERT_TRUE(bmp_fixtures::write_file(path("u4E2D.png"), write_png(glyph_picture(100))));
    const std::string in = quote(path("u4E2D.png"));
    const struct {
        const char* what;
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"a corner outside", "--corners 0,0,0,100,101,100,100,0", 1, "outside the picture"},
        {"three corners on a line", "--corners 0,0,0,50,0,100,100,0", 1, "degenerate"},
        {"a grid too fine", "--grid 4096", 2, "--grid"},
        {"a grid too coarse", "--grid 100", 2, "--grid"},
        {"--fit with --smooth", "--fit --smooth", 2, "--smooth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("out.svg"));
        const ToolResult r =
            tool("vectorize " + in + " " + c.args + " -o " + quote(path("out.svg")));
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.status == 1) {
            EXPECT_EQ(lines(r.err), 1) << r.err;
            EXPECT_NE(r.err.find("u4E2D.png"), std::string::npos) << r.err;
        }
        EXPECT_FALSE(std::filesystem::exists(path("out.svg")));
    }
}

// One picture twice, at two frames with their own code points; a blank
// picture is an empty glyph (status 4, said on its own line naming it); a
// line that does not parse names the list and the line.
TEST_F(ToolGlyphPicture, SourcesListGivesEachSourceItsOptions) {
    ASSERT_TRUE(bmp_fixtures::write_file(path("sheet.png"), write_png(glyph_picture(200))));
    ASSERT_TRUE(bmp_fixtures::write_file(path("blank.png"),
                                         write_png(grey_of(50, 50, [](int, int) { return 255; }))));
    bmp_fixtures::write_file(path("list.txt"), [&] {
        const std::string s = "# two halves\n" + path("sheet.png") +
                              " U+4E00 --corners 0,0,0,200,100,200,100,0\n" + path("sheet.png") +
                              " U+4E01 --corners 100,0,100,200,200,200,200,0 --threshold 128\n" +
                              path("blank.png") + " 8801\n";
        return Bytes(s.begin(), s.end());
    }());
    const ToolResult r =
        tool("font --sources " + quote(path("list.txt")) + " -o " + quote(path("f.ufo")));
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("glyphed-tool: font: " + path("blank.png") + ": no outline traced"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(path("f.ufo/glyphs/uni4E_00.glif")));
    EXPECT_TRUE(std::filesystem::exists(path("f.ufo/glyphs/uni4E_01.glif")));
    EXPECT_NE(text("f.ufo/glyphs/uni4E_00.glif"), text("f.ufo/glyphs/uni4E_01.glif"));

    for (const std::string& bad : {std::string(" U+4E00 --corners 1,2,3\n"),
                                   std::string(" U+4E00 --shear 3\n"), std::string(" X+1\n")}) {
        SCOPED_TRACE(bad);
        const std::string s = "# fine\n" + path("sheet.png") + bad;
        bmp_fixtures::write_file(path("bad.txt"), Bytes(s.begin(), s.end()));
        const ToolResult b =
            tool("font --sources " + quote(path("bad.txt")) + " -o " + quote(path("g.ufo")));
        EXPECT_EQ(b.status, 2);
        EXPECT_EQ(lines(b.err), 1) << b.err;
        EXPECT_NE(b.err.find(path("bad.txt") + ":2: "), std::string::npos) << b.err;
        EXPECT_FALSE(std::filesystem::exists(path("g.ufo")));
    }

    // A line that parses but frames outside its picture: named by its list
    // line and its picture, on one worker or several.
    const std::string s = path("sheet.png") + " U+4E00\n" + path("sheet.png") +
                          " U+4E01 --corners 0,0,0,200,300,200,300,0\n";
    bmp_fixtures::write_file(path("outside.txt"), Bytes(s.begin(), s.end()));
    for (const char* jobs : {"-j 1", "-j 2"}) {
        SCOPED_TRACE(jobs);
        const ToolResult b = tool(std::string("font ") + jobs + " --sources " +
                                  quote(path("outside.txt")) + " -o " + quote(path("h.ufo")));
        EXPECT_EQ(b.status, 1);
        EXPECT_EQ(lines(b.err), 1) << b.err;
        EXPECT_NE(b.err.find(path("outside.txt") + ":2: " + path("sheet.png") + ": "),
                  std::string::npos)
            << b.err;
        EXPECT_FALSE(std::filesystem::exists(path("h.ufo")));
    }
}

}  // namespace
