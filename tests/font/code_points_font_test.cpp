// The font command's code points: sources named by their characters,
// variation sequences, the private-use note, and their faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fontfile/font_fixture.h"
#include "fontfile/plist.h"
#include "fontfile/tool_run.h"

using namespace font_test;
namespace fs = std::filesystem;

namespace {

// 邉 (U+9089) in UTF-8: the sources compile their literals to GB18030.
const std::string BIAN = "\xE9\x82\x89";

// Writes a 256 by 256 bitmap holding one filled rectangle, rows 60 to 199 and columns x0 up to but
// not including x1. Four zero bytes come first, then 32 bytes a row with the leftmost pixel in the
// high bit: x = 40 in row 60 is byte 4 + 32 * 60 + 5 = 1929, mask 0x80. Both bounds must lie
// within 0 to 256, as nothing here checks them.
void write_block(const std::string& path, int x0, int x1) {
    std::vector<uint8_t> bytes(4 + 256 * 32, 0);
    for (int y = 60; y < 200; ++y)
        for (int x = x0; x < x1; ++x) bytes[4 + 32 * y + x / 8] |= uint8_t(0x80 >> (x % 8));
    write_bytes(path, bytes);
}

// Goes through bytes, so zero bytes and line ends reach the string unchanged and can be searched
// or compared exactly.
std::string slurp(const std::string& path) {
    std::vector<uint8_t> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

void put(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Puts four sources of different widths in the scratch directory before each test. Two carry a
// code point in their names, U+9089 as the character and U+E234 as hex; alt.dm and lone.dm carry
// none and get theirs from a map or an option.
class FontCodePoints : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        write_block(path(BIAN + ".dm"), 40, 200);
        write_block(path("alt.dm"), 60, 180);
        write_block(path("lone.dm"), 80, 160);
        write_block(path("uniE234.dm"), 100, 140);
    }
};

TEST_F(FontCodePoints, VariantsAndCharacterNamedSourcesInTheUfo) {
    // Map keys are the same path strings as the arguments, since a source is looked up by its
    // text. The second value is the character U+4E00 itself.
    put(path("v.map"),
        path("alt.dm") + " U+9089 U+E0100\n" + path("lone.dm") + " \xE4\xB8\x80 U+FE00 lone.alt\n");
    ToolRun r = run_tool(dir, {"font", path(BIAN + ".dm"), path("alt.dm"), path("lone.dm"),
                               path("uniE234.dm"), "--map", path("v.map"), "-o", path("v.ufo")});
    // ASSERT stops here with the tool's message, because the checks below read files that only a
    // successful run leaves.
    ASSERT_EQ(r.status, 0) << r.err;
    // A line for the glyph whose base character has no glyph, one for the
    // private-use glyph.
    EXPECT_EQ(r.err,
              "glyphed-tool: font: 1 glyphs on private-use code points\n"
              "glyphed-tool: font: " +
                  path("lone.dm") +
                  ": U+4E00 has no default glyph in the font; glyph lone.alt is only its variant "
                  "U+4E00 U+FE00\n");
    plist_value lib;
    std::string reason;
    ASSERT_TRUE(parse_plist(slurp(path("v.ufo/lib.plist")), lib, reason)) << reason;
    // The table nests selector, then base code point, then glyph name, with both keys in hex
    // without a prefix.
    const plist_value* uvs = lib.find("public.unicodeVariationSequences");
    ASSERT_TRUE(uvs);
    ASSERT_TRUE(uvs->find("E0100") && uvs->find("FE00"));
    // The map gave no name, so it is built from the base and the selector's number: U+E0100 is the
    // seventeenth variation selector, hence vs17. The other entry's own name, lone.alt, is used as
    // given.
    EXPECT_EQ(uvs->find("E0100")->find("9089")->text, "uni9089.vs17");
    EXPECT_EQ(uvs->find("FE00")->find("4E00")->text, "lone.alt");
    // The default glyph is on its code point; the variant has no cmap entry.
    EXPECT_NE(slurp(path("v.ufo/glyphs/uni9089.glif")).find("<unicode hex=\"9089\"/>"),
              std::string::npos);
    EXPECT_EQ(slurp(path("v.ufo/glyphs/uni9089.vs17.glif")).find("<unicode"), std::string::npos);
}

// The map keys are whole source specifications here, not paths, and have to match the arguments
// exactly. The composed one sets two U+6728 side by side, which is the shape of U+6797. The family
// has to be installed for this test to pass.
TEST_F(FontCodePoints, GlyphsOfInstalledFontsAndComposedOnesTakeSelectorsToo) {
    // WenQuanYi Zen Hei by its Chinese name, which has no blank to split a
    // map line at.
    const std::string wqy = "\xE6\x96\x87\xE6\xB3\x89\xE9\xA9\xBF\xE6\xAD\xA3\xE9\xBB\x91";
    const std::string taken = "font:" + wqy + ":" + BIAN;
    const std::string composed = "compose:\xE2\xBF\xB0\xE6\x9C\xA8\xE6\x9C\xA8@" + wqy;
    put(path("f.map"), taken + " U+9089 U+E0101\n" + composed + " U+6797 U+FE00 lin.alt\n");
    ToolRun r =
        run_tool(dir, {"font", taken, composed, "--map", path("f.map"), "-o", path("f.ufo")});
    ASSERT_EQ(r.status, 0) << r.err;
    plist_value lib;
    std::string reason;
    ASSERT_TRUE(parse_plist(slurp(path("f.ufo/lib.plist")), lib, reason)) << reason;
    const plist_value* uvs = lib.find("public.unicodeVariationSequences");
    ASSERT_TRUE(uvs && uvs->find("E0101") && uvs->find("FE00"));
    // U+E0101 is the eighteenth selector, hence vs18.
    EXPECT_EQ(uvs->find("E0101")->find("9089")->text, "uni9089.vs18");
    EXPECT_EQ(uvs->find("FE00")->find("6797")->text, "lin.alt");
    // Neither variant may claim its base's code point, even though this font has no default glyph
    // for U+9089 or U+6797.
    EXPECT_EQ(slurp(path("f.ufo/glyphs/uni9089.vs18.glif")).find("<unicode"), std::string::npos);
    EXPECT_EQ(slurp(path("f.ufo/glyphs/lin.alt.glif")).find("<unicode"), std::string::npos);
}

TEST_F(FontCodePoints, BadCodePointsAreOneLineAndNothingWritten) {
    // The second line writes the selector as its UTF-8 character, the first as U+E0100; the clash
    // must be found across the two spellings.
    put(path("same.map"),
        path("alt.dm") + " U+9089 U+E0100\n" + path("lone.dm") + " U+9089 \xF3\xA0\x84\x80\n");
    put(path("vs.map"), "# selectors run to VS256\n" + path("alt.dm") + " U+9089 U+E01F0\n");
    put(path("nonchar.map"), path("alt.dm") + " U+FFFF\n");
    put(path("junk.map"), path("alt.dm") + " 9089\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {"same code point and selector twice",
         {path("alt.dm"), path("lone.dm"), "--map", path("same.map")},
         path("lone.dm") + ": U+9089 U+E0100 is also the code point of " + path("alt.dm") + " (" +
             path("same.map") + ":1, " + path("same.map") + ":2)"},
        {"selector beyond VS256",
         {path("alt.dm"), "--map", path("vs.map")},
         path("vs.map") + ":2:"},
        {"noncharacter",
         {path("alt.dm"), "--map", path("nonchar.map")},
         path("nonchar.map") + ":1:"},
        {"neither character nor code point",
         {path("alt.dm"), "--map", path("junk.map")},
         path("junk.map") + ":1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"font"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", path("bad.ufo")});
        ToolRun r = run_tool_args(dir, args);
        EXPECT_EQ(r.status, 1);
        // One line end in the whole of stderr: the first fault ends the run with a single message,
        // and no other notes are mixed in.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Position 0 means the message opens with the command and then the map line or source at
        // fault; what follows is left free except where the row spells it out.
        EXPECT_EQ(r.err.find("glyphed-tool: font: " + c.named), 0u) << r.err;
        EXPECT_FALSE(fs::exists(path("bad.ufo")));
    }
}

// The code point may come from the file name, from --char as a character or in U+ form, or from
// --unicode. Bad values end with status 2, where a bad map in the font command gives 1. Giving
// both options is refused even when, as in the last row, they name the same character.
TEST_F(FontCodePoints, VectorizeTakesTheCharacter) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string unicode;  // in the .glif; empty: none
    } cases[] = {
        {{path(BIAN + ".dm")}, 0, "9089"},
        {{path("alt.dm"), "--char", "\xF0\xAC\x8E\x86"}, 0, "2C386"},
        {{path("alt.dm"), "--char", "U+9F8D"}, 0, "9F8D"},
        {{path("alt.dm"), "--unicode", "U+2A6D6"}, 0, "2A6D6"},
        {{path("alt.dm"), "--unicode", "U+"}, 2, ""},
        {{path("alt.dm"), "--char", "ab"}, 2, ""},
        {{path("alt.dm"), "--char", "U+D800"}, 2, ""},
        {{path("alt.dm"), "--char", "U+9F8D", "--unicode", "9F8D"}, 2, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"vectorize"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "-", "--format", "glif"});
        ToolRun r = run_tool_args(dir, args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        // Refused rows print no glyph, so the output is searched only after success.
        if (c.status == 0) {
            EXPECT_NE(r.out.find("<unicode hex=\"" + c.unicode + "\"/>"), std::string::npos)
                << r.out;
        }
    }
}

TEST_F(FontCodePoints, CheckAgainstAnInstalledFamily) {
    // WenQuanYi Zen Hei (a dependency of the tests) has 邉 and no private use.
    ToolRun r = run_tool(dir, {"font", path(BIAN + ".dm"), path("uniE234.dm"), "--check-against",
                               "WenQuanYi Zen Hei", "-o", path("c.ufo")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The note must start right after the first line end, that is, open the second line; the first
    // line is the note on private-use glyphs.
    EXPECT_EQ(r.err.find("glyphed-tool: font: " + path(BIAN + ".dm") + ": U+9089 is already in "),
              r.err.find('\n') + 1)
        << r.err;
    // Two lines in all also show that U+E234, which the family lacks, is not reported as already
    // present.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    // An unknown family is an error, while an overlap with a known one is only a note: status 1
    // and no font, against status 0 above.
    ToolRun none = run_tool(dir, {"font", path(BIAN + ".dm"), "--check-against",
                                  "No Such Family Anywhere", "-o", path("d.ufo")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;
    EXPECT_FALSE(fs::exists(path("d.ufo")));
}

TEST_F(FontCodePoints, CssRuleOfTheCompiledFont) {
    // The font and the style sheet go into sibling directories, one with a blank in its name, so
    // the rule has to hold a relative and escaped address.
    fs::create_directories(path("out dir"));
    fs::create_directories(path("css"));
    put(path("v.map"), path("alt.dm") + " U+9089 U+E0100\n");
    ToolRun r = run_tool(dir, {"font", path(BIAN + ".dm"), path("alt.dm"), path("uniE234.dm"),
                               "--map", path("v.map"), "--family", "My \"Hand\"", "-o",
                               path("out dir/a\xE9\xBE\x8D.woff2"), "--css", path("css/f.css")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole file is compared. From css/ the font is reached by ../, the blank becomes %20 and
    // the character its three UTF-8 bytes in percent form, while the quotes in the family name
    // take a backslash. The range lists the variant's selector U+E0100 beside the two base code
    // points.
    EXPECT_EQ(slurp(path("css/f.css")),
              "@font-face {\n"
              "  font-family: \"My \\\"Hand\\\"\";\n"
              "  src: url(\"../out%20dir/a%E9%BE%8D.woff2\") format(\"woff2\");\n"
              "  font-display: swap;\n"
              "  unicode-range: U+9089, U+E234, U+E0100;\n"
              "}\n");
    std::vector<uint8_t> head = read_bytes(path("out dir/a\xE9\xBE\x8D.woff2"));
    ASSERT_GE(head.size(), 4u);
    // The first four bytes are the WOFF2 signature, so the extension of the output name really
    // chose the format.
    EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "wOF2");
    // A UFO is no web font; a CSS that cannot be written fails the build.
    EXPECT_EQ(run_tool(dir, {"font", path("alt.dm"), "--char", "x", "-o", path("u.ufo")}).status,
              2);
    EXPECT_EQ(
        run_tool(dir, {"font", path(BIAN + ".dm"), "-o", path("u.ufo"), "--css", path("u.css")})
            .status,
        2);
    EXPECT_FALSE(fs::exists(path("u.ufo")));
    // A plain file used as a directory, and a directory that does not exist: two ways in which
    // opening the style sheet fails.
    put(path("file"), "x");
    for (const char* css : {"file/f.css", "none/f.css"}) {
        ToolRun bad =
            run_tool(dir, {"font", path(BIAN + ".dm"), "-o", path("b.otf"), "--css", path(css)});
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
        // The font itself could have been written, but it must not be left behind when its style
        // sheet fails.
        EXPECT_FALSE(fs::exists(path("b.otf")));
    }
}

}  // namespace
