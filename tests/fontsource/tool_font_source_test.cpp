// font:FAMILY:CHAR and font:FILE:CHAR as sources of glyphed-tool vectorize
// and font: the glyph taken from a font comes out where the font had it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string BOX_FONT = std::string(GLYPHED_SOURCE_DIR) + "/tests/fontsource/box.ttf";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tool's status and what it wrote on standard output and error.
using ToolRun = headless::RunResult;
ToolRun run_tool(const test_support::TempDir&, const std::vector<std::string>& args) {
    return headless::run_program(GLYPHED_TOOL_BIN, args);
}

TEST(FontSourceTool, AGlyphFromAFontLandsWhereItWas) {
    test_support::TempDir dir;
    // The box (250, -125)-(500, 375) of a 1000-unit em is (64, -32)-(128, 96)
    // in the 256 units of the fonts the tool builds, the baseline at y = 0.
    ToolRun v =
        run_tool(dir, {"vectorize", "font:" + BOX_FONT + ":U+4E00", "-o", dir.file("a.glif")});
    ASSERT_EQ(v.status, 0) << v.err;
    const std::string glif = slurp(dir.file("a.glif"));
    EXPECT_NE(glif.find("<glyph name=\"uni4E00\""), std::string::npos) << glif;
    EXPECT_NE(glif.find("<unicode hex=\"4E00\"/>"), std::string::npos) << glif;
    for (const char* p :
         {"x=\"64\" y=\"96\"", "x=\"64\" y=\"-32\"", "x=\"128\" y=\"-32\"", "x=\"128\" y=\"96\""})
        EXPECT_NE(glif.find(p), std::string::npos) << p << "\n" << glif;

    // --baseline moves the grid row of y = 0, and the rendering with it.
    ToolRun b = run_tool(dir, {"vectorize", "font:" + BOX_FONT + ":U+4E00", "--baseline", "200",
                               "-o", dir.file("b.glif")});
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string moved = slurp(dir.file("b.glif"));
    EXPECT_NE(moved.find("x=\"64\" y=\"-32\""), std::string::npos) << moved;
    EXPECT_NE(moved.find("x=\"128\" y=\"96\""), std::string::npos) << moved;

    // The font command takes them beside other sources; U+20000 comes by
    // its full Unicode map and names its glyph after the character.
    ToolRun f = run_tool(dir, {"font", "font:" + BOX_FONT + ":U+4E00",
                               "font:" + BOX_FONT + ":U+20000", "-o", dir.file("x.ufo")});
    ASSERT_EQ(f.status, 0) << f.err;
    const std::string ext_b = slurp(dir.file("x.ufo/glyphs/u20000.glif"));
    EXPECT_NE(ext_b.find("<unicode hex=\"20000\"/>"), std::string::npos) << ext_b;
    EXPECT_NE(ext_b.find("x=\"192\" y=\"-32\""), std::string::npos) << ext_b;
}

TEST(FontSourceTool, MissingFamilyOrCharacterIsOneLineAndNothingWritten) {
    test_support::TempDir dir;
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"vectorize", "font:Glyphed No Such Family:A", "-o", dir.file("o.svg")},
         "font:Glyphed No Such Family:A: no installed font family"},
        {{"vectorize", "font:" + BOX_FONT + ":U+4E01", "-o", dir.file("o.svg")},
         "has no character U+4E01"},
        {{"font", "font:" + BOX_FONT + ":U+4E00", "font:" + BOX_FONT + ":B", "-o",
          dir.file("o.ufo")},
         ":B: Glyphed Box (box.ttf) has no character U+0042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ToolRun r = run_tool(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir.file("o.svg")));
        EXPECT_FALSE(fs::exists(dir.file("o.ufo")));
    }
}

}  // namespace
