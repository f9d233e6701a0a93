// glyphed-tool compose and the font command's compose: source, with the
// Ming font the build installs (fonts-arphic-uming).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

// In C++20 a u8 literal is made of char8_t and does not convert to std::string; the cast takes its
// UTF-8 bytes as they are.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

const std::string FONT = "AR PL UMing TW";
// ⿰王莹, a name character the font lacks.
const std::string WANG_YING = utf8(u8"\u2FF0\u738B\u83B9");

// True for a folder as well as a file, so it also serves for a .ufo, which is a folder.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs the tool once per output name with the same glyph; the extension alone selects the format.
TEST(ComposeCommand, WritesEveryKindOfOutput) {
    test_support::TempDir dir("glyphed-compose");
    struct row {
        const char* name;
        std::string starts;  // the file's first bytes (a folder: a file in it)
    };
    // The four zero bytes need the count constructor: a string literal would end at its first
    // zero.
    const row rows[] = {
        {"c.dm", std::string(4, '\0')},
        {"c.png", "\x89PNG"},
        {"c.svg", "<?xml"},
        {"c.glif", "<?xml"},
        {"c.ufo", "metainfo.plist"},
    };
    for (const row& r : rows) {
        const std::string out = dir.file(r.name);
        headless::RunResult res = headless::run_program(
            GLYPHED_TOOL_BIN,
            {"compose", WANG_YING, "--font", FONT, "-o", out, "--unicode", "U+2C386"});
        ASSERT_EQ(res.status, 0) << r.name << ": " << res.err;
        // A .ufo has no bytes of its own to read, so two files in it are looked at instead. UFO
        // file names put an underscore after each capital letter, which turns u2C386 into u2C_386.
        if (std::string(r.name).ends_with(".ufo")) {
            EXPECT_TRUE(exists(out + "/" + r.starts)) << r.name;
            EXPECT_NE(headless::read_file(out + "/glyphs/contents.plist").find("u2C_386"),
                      std::string::npos);
            continue;
        }
        const std::string bytes = headless::read_file(out);
        // A file shorter than the expected start fails here too, as compare then sees a shorter
        // string.
        EXPECT_EQ(bytes.compare(0, r.starts.size(), r.starts), 0) << r.name;
        if (std::string(r.name).ends_with(".glif")) {
            EXPECT_NE(bytes.find("hex=\"2C386\""), std::string::npos) << bytes.substr(0, 200);
        }
    }
    // The dot-matrix file: ink on both sides, 王 narrow on the left.
    const std::string dm = headless::read_file(dir.file("c.dm"));
    // Four header bytes, then 256 rows of 32 bytes, 8196 in all. This has to be an ASSERT because
    // the loops below index up to the last byte.
    ASSERT_EQ(dm.size(), 4u + 256 * 32);
    long left = 0, right = 0;
    // The highest bit of a byte is its leftmost pixel. For x 10, y 1 that is byte 4 + 32 + 1 = 37
    // and mask 0x20. Ink in columns 0 to 95 counts as left.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (static_cast<unsigned char>(dm[size_t(4 + y * 32 + x / 8)]) & (0x80 >> (x % 8)))
                ++(x < 96 ? left : right);
    // Loose limits instead of an exact picture: the left part has to be there, and the right one
    // must hold more than twice its ink.
    EXPECT_GT(left, 1000);
    EXPECT_GT(right, 2 * left);
}

// Status 1 goes with a sequence or font that cannot be composed, status 2 with wrong options. In
// both cases the message is prefixed and no output file appears.
TEST(ComposeCommand, BadInputIsOneLineAndWritesNothing) {
    test_support::TempDir dir("glyphed-compose");
    const std::string out = dir.file("bad.png");
    struct row {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const row rows[] = {
        {{utf8(u8"\u2FF0\u738B"), "--font", FONT}, 1, "unbalanced"},
        {{utf8(u8"\u2FFC\u738B\u83B9"), "--font", FONT}, 1, "unknown operator"},
        {{utf8(u8"\u2FF1\u8279\u2FF0"), "--font", FONT}, 1, "nothing after the operator"},
        {{utf8(u8"\u2FF0\u738B\U0002A6A5"), "--font", FONT},
         1,
         utf8(u8"the font has no \U0002A6A5 (U+2A6A5)")},
        {{WANG_YING, "--font", "No Such Family Anywhere"}, 1, "No Such Family Anywhere"},
        {{WANG_YING}, 2, "--font is required"},
        {{WANG_YING, "--font", FONT, "--unicode", "U+ZZ"}, 2, "--unicode"},
    };
    for (const row& r : rows) {
        std::vector<std::string> args = {"compose"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        // Every row gets the output option, so the row without --font fails for that reason and
        // not for a missing output.
        args.insert(args.end(), {"-o", out});
        headless::RunResult res = headless::run_program(GLYPHED_TOOL_BIN, args);
        EXPECT_EQ(res.status, r.status) << r.message << ": " << res.err;
        // rfind from position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(res.err.rfind("glyphed-tool: compose: ", 0), 0u) << res.err;
        EXPECT_NE(res.err.find(r.message), std::string::npos) << res.err;
        if (r.status == 1) {
            // The first line end is also the last character, so the message is exactly one line.
            // Option errors are not held to this.
            EXPECT_EQ(res.err.find('\n'), res.err.size() - 1) << res.err;
        }
        // All rows share one output path, so a file left by any row would show up here.
        EXPECT_FALSE(exists(out)) << r.message;
    }
    // Everything but the extension is valid here, so the status comes from the unsupported output
    // format.
    headless::RunResult res = headless::run_program(
        GLYPHED_TOOL_BIN, {"compose", WANG_YING, "--font", FONT, "-o", dir.file("c.txt")});
    EXPECT_EQ(res.status, 2) << res.err;
}

// Two ways for a composed glyph to get its code point: the first source takes it from the map, the
// second needs no map line because its sequence is a known character.
TEST(ComposeCommand, FontTakesComposeSources) {
    test_support::TempDir dir("glyphed-compose");
    const std::string map = dir.file("m.map");
    // The family without its spaces, as a map line's key has none.
    const std::string source = "compose:" + WANG_YING + "@ARPLUMingTW";
    // The key has to match the source argument exactly, so both are built from the same string.
    headless::write_file(map, source + " U+2C386\n");
    headless::RunResult res = headless::run_program(
        GLYPHED_TOOL_BIN, {"font", source, "compose:" + utf8(u8"\u2FF0\u6C35\u53EF") + "@" + FONT,
                           "--map", map, "-o", dir.file("f.ufo")});
    ASSERT_EQ(res.status, 0) << res.err;
    const std::string contents = headless::read_file(dir.file("f.ufo/glyphs/contents.plist"));
    // U+6CB3 has the glyph name uni6CB3; underscores after C and B make the file name.
    EXPECT_NE(contents.find("u2C_386"), std::string::npos) << contents;
    // ⿰氵可 is 河 by the table.
    EXPECT_NE(contents.find("uni6C_B_3"), std::string::npos) << contents;
    // The same source without the map has nothing to give it a code point, so the command has to
    // fail.
    res = headless::run_program(GLYPHED_TOOL_BIN, {"font", source, "-o", dir.file("g.ufo")});
    EXPECT_EQ(res.status, 1);
    EXPECT_NE(res.err.find("no code point"), std::string::npos) << res.err;
}

}  // namespace
