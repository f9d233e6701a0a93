// The editor's open of an installed font's character, headless: from the
// file menu ("打开字体字形  ") and from --font-glyph, the glyph becomes the
// ink and the library is built from it as the dot-matrix open builds it;
// what is not there is the file error, nothing changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fontsource/font_glyph.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

const std::string FIXTURES = std::string(GLYPHED_SOURCE_DIR) + "/tests/fontsource";

// The file menu's font glyph item (the sixth) with the two answers.
std::string open_font_glyph_keys(const std::string& family, const std::string& character) {
    return "key Alt+F\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\ntype " +
           family + "\nkey Enter\ntype " + character + "\nkey Enter\n";
}

class EditorFontGlyph : public ::testing::Test {
  protected:
    test_support::TempDir temp{"glyphed-font-glyph"};
    // C: is the test's own folder, holding a copy of box.ttf: nothing a
    // script does lands in the sources.
    void SetUp() override {
        std::filesystem::copy_file(FIXTURES + "/box.ttf", temp.file("box.ttf"));
    }
    headless::RunResult run(const std::string& script, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--drive", "C=" + temp.str()});
        return headless::run_script(script, args, temp.str(), 60);
    }
    std::map<std::string, std::string> dump(const std::string& name) {
        return headless::parse_dump(temp.file(name));
    }
};

// Everything but the menus' remembered items and the bells.
std::map<std::string, std::string> state_of(std::map<std::string, std::string> d) {
    d.erase("remembered");
    d.erase("bells");
    return d;
}

TEST_F(EditorFontGlyph, TheGlyphIsBuiltAsADotMatrixOpenBuildsIt) {
    // box.ttf's U+4E00 covers columns 64..127 and rows 128..255 of the grid;
    // the same block as a dot-matrix file.
    std::string dm(4 + 256 * 32, '\0');
    for (int y = 128; y < 256; y++)
        for (int x = 64; x < 128; x++) dm[size_t(4 + 32 * y + x / 8)] |= char(0x80 >> (x % 8));
    headless::write_file(temp.file("block.dm"), dm);

    auto r = run(open_font_glyph_keys("box.ttf", "U+4E00") + "dump font.txt\nkey q\nkey n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto m = headless::run_script(
        "key Alt+F\nkey Down\nkey Enter\ntype block.dm\nkey Enter\n"
        "dump matrix.txt\nkey q\nkey n\n",
        {}, temp.str(), 60);
    ASSERT_EQ(m.status, 0) << m.err;
    const auto font = dump("font.txt");
    EXPECT_EQ(font.at("glyph_ink"), "8192");
    EXPECT_EQ(font.at("lib_count"), "1");
    EXPECT_EQ(state_of(font), state_of(dump("matrix.txt")));
}

TEST_F(EditorFontGlyph, FromTheLauncherAFamilyThroughFontconfig) {
    auto r = run("dump start.txt\nkey q\nkey n\n", {"--font-glyph", "AR PL UMing CN", "U+6C38"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string reason;
    auto font = installed_font::open_family("AR PL UMing CN", reason);
    ASSERT_TRUE(font) << reason;
    std::vector<uint8_t> cells(256 * 256);
    ASSERT_TRUE(render_onto_grid(*font, 0x6C38, 224, cells.data(), reason)) << reason;
    long ink = 0;
    for (uint8_t c : cells) ink += c;
    const auto d = dump("start.txt");
    EXPECT_EQ(d.at("glyph_ink"), std::to_string(ink));
    EXPECT_EQ(d.at("lib_count"), "3");  // 永's three outlines
}

TEST_F(EditorFontGlyph, WhatIsNotThereIsTheFileErrorAndChangesNothing) {
    // The answers, then Enter on the message; each run's state is the start's.
    const struct {
        const char* family;
        const char* character;
    } cases[] = {
        {"Glyphed No Such Family", "U+4E00"},
        {"box.ttf", "U+4E01"},  // a character the font lacks
        {"box.ttf", "U+XYZ"},   // no character at all
        {"nothere.ttf", "U+4E00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.character);
        auto r = run("dump before.txt\n" + open_font_glyph_keys(c.family, c.character) +
                     "key Enter\ndump after.txt\nkey q\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(state_of(dump("after.txt")), state_of(dump("before.txt")));
        EXPECT_EQ(dump("after.txt").at("bells"), "1");
    }

    // From the launcher the same: the start state, the message shown.
    auto r = run("key Enter\ndump start.txt\nkey q\n",
                 {"--font-glyph", "Glyphed No Such Family", "U+4E00"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto plain = run("dump plain.txt\nkey q\n");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(state_of(dump("start.txt")), state_of(dump("plain.txt")));

    // What is no character at all is a bad option.
    auto bad = run("key q\n", {"--font-glyph", "AR PL UMing CN", "XY"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("glyphed: --font-glyph: 'XY' is neither a character nor U+XXXX"),
              std::string::npos)
        << bad.err;
    auto both = run("key q\n", {"--font-glyph", "AR PL UMing CN", "U+6C38", "x.dm"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("do not go together"), std::string::npos) << both.err;
}

}  // namespace
