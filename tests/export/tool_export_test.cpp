// glyphed-tool export, end to end on a small font file.
#include "geometry/curves.h"
#include "fontfile/export_glif.h"
#include "fontfile/export_svg.h"
#include "fontfile/font_fixture.h"
#include "fontfile/font_reader.h"
#include "fontfile/tool_run.h"

using namespace font_test;

namespace {

// Turns the bytes into a string so that they compare directly with the documents the export
// functions return.
std::string read_text(const std::string& path) {
    std::vector<uint8_t> b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

// Builds a font file with two characters through the writer, then runs the tool on it. Expected
// texts come from the same export functions, applied to contours read back from that file.
class ExportTool : public ScratchDir {
  protected:
    // 8801 holds the octagon, 9184 a line and a curve contour.
    void SetUp() override {
        ScratchDir::SetUp();
        file = fresh();
        std::string reason;
        reset_model();  // slot 1 is the octagon's place
        // A library slot starts with its point count and the points follow, hence the offset of 1
        // here and the 8 stored below.
        std::memcpy(library_slot(1) + 1, default_contour, sizeof default_contour);
        library_slot(1)[0] = 8;
        library.lib_count = 1;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a
        // half-written font.
        ASSERT_TRUE(write_font_character(file, char_index_of(8801), library, reason)) << reason;
        // The library can be refilled now because 8801 has already been written to the file.
        set_library({3, 6});
        ASSERT_TRUE(write_font_character(file, char_index_of(9184), library, reason)) << reason;
    }
    // Reads from the file and not from the library, which by now holds only the contours of the
    // second character. ASSERT_TRUE cannot be used in a function that returns a value, so a failed
    // read is recorded and the test goes on.
    glyph_contours saved(int code) {
        std::vector<uint8_t> bytes = read_bytes(file);
        font_character ch;
        font_file_error error;
        EXPECT_TRUE(
            read_font_character(bytes.data(), bytes.size(), char_index_of(code), ch, error));
        glyph_contours out;
        for (const font_contour& c : ch.contours) out.push_back(c.points);
        return out;
    }
    std::string file;
};

TEST_F(ExportTool, WritesSvgAndGlifOfOneCode) {
    ToolRun svg = run_tool(dir, {"export", file, "9184", "--svg", path("g.svg"), "--points"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(read_text(path("g.svg")), svg_document(saved(9184), true));

    // Without options the tool has to derive the name and the Unicode value from the code, and to
    // take 224 as baseline.
    ToolRun glif = run_tool(dir, {"export", file, "8801", "--glif", path("g.glif")});
    ASSERT_EQ(glif.status, 0) << glif.err;
    EXPECT_EQ(read_text(path("g.glif")), glif_document(saved(8801), "uniE234", 0xE234, 224));

    // The value after --unicode is read as hexadecimal, 4e00 giving 0x4E00, while the baseline is
    // decimal.
    ToolRun named = run_tool(dir, {"export", file, "8801", "--glif", path("n.glif"), "--name",
                                   "song.a", "--unicode", "4e00", "--baseline", "200"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(read_text(path("n.glif")), glif_document(saved(8801), "song.a", 0x4E00, 200));
}

TEST_F(ExportTool, AllFillsAGlyphsFolder) {
    ToolRun run = run_tool(dir, {"export", file, "--all", "--glif-dir", path("glyphs")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_text(path("glyphs/uniE_234.glif")),
              glif_document(saved(8801), "uniE234", 0xE234, 224));
    EXPECT_EQ(read_text(path("glyphs/uniE_3A_1.glif")),
              glif_document(saved(9184), "uniE3A1", 0xE3A1, 224));
    EXPECT_EQ(read_text(path("glyphs/contents.plist")),
              contents_plist({{"uniE234", "uniE_234.glif"}, {"uniE3A1", "uniE_3A_1.glif"}}));
    // Two glyphs and contents.plist: codes without a character in the font must leave no file
    // behind.
    int files = 0;
    for (auto it = std::filesystem::directory_iterator(path("glyphs"));
         it != std::filesystem::directory_iterator(); ++it)
        ++files;
    EXPECT_EQ(files, 3);
}

TEST_F(ExportTool, BadFontFileIsOneLineAndNothingWritten) {
    std::vector<uint8_t> good = read_bytes(file);
    struct Case {
        const char* what;
        size_t at;  // word to change; SIZE_MAX: cut the file instead
        uint16_t value;
        const char* reason_start;
    } cases[] = {
        {"short file", SIZE_MAX, 0, ": "},
        {"length not a multiple of 3", 383 * 512, 10, ": code 9184: "},
        {"data past the character's 2,048 bytes", 383 * 512 + 10, 16000, ": code 9184: "},
        {"data outside the file", 8, 70, ": code 8801: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so that damage from one does not carry over to the next.
        std::vector<uint8_t> bytes = good;
        if (c.at == SIZE_MAX)
            bytes.resize(100000);
        else
            put_word(&bytes[c.at], c.value);
        write_bytes(path("bad.e00"), bytes);
        // The single export asks for 8801 even in the cases that damage 9184, and must still fail:
        // one bad character refuses the whole file.
        for (auto args : {std::initializer_list<std::string>{"export", path("bad.e00"), "8801",
                                                             "--svg", path("o.svg")},
                          {"export", path("bad.e00"), "--all", "--glif-dir", path("out")}}) {
            ToolRun run = run_tool(dir, args);
            EXPECT_EQ(run.status, 1);
            // rfind with position 0 can match only at the very start, so this tests for a prefix;
            // the rest of the message stays free.
            EXPECT_EQ(run.err.rfind("glyphed-tool: export: " + path("bad.e00") + c.reason_start, 0),
                      0u)
                << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            // Neither output may exist, not even an empty folder, so the font has to be checked
            // before anything is created. The paths are shared by all cases, so a leftover from an
            // earlier one would show here too.
            EXPECT_FALSE(std::filesystem::exists(path("o.svg")));
            EXPECT_FALSE(std::filesystem::exists(path("out")));
        }
    }
}

TEST_F(ExportTool, RefusesBadArguments) {
    // In turn: no output, two outputs, a code the fixture never wrote, a Unicode value that is not
    // hexadecimal, and --all without a folder. The names after these hold control characters or
    // bytes that are not UTF-8.
    for (auto args : {std::initializer_list<std::string>{"export", file, "8801"},
                      {"export", file, "8801", "--svg", path("a"), "--glif", path("b")},
                      {"export", file, "9185", "--svg", path("a")},
                      {"export", file, "8801", "--glif", path("a"), "--unicode", "xyz"},
                      {"export", file, "--all"},
                      // names no .glif could hold as XML text
                      {"export", file, "8801", "--glif", path("a"), "--name", "a\x01b"},
                      {"export", file, "8801", "--glif", path("a"), "--name", "line\nbreak"},
                      {"export", file, "8801", "--glif", path("a"), "--name", "x\x7f"},
                      {"export", file, "8801", "--glif", path("a"), "--name", "\xff\xfe"}}) {
        // Status 2 stands for refused arguments, as against 1 for a bad font file.
        EXPECT_EQ(run_tool(dir, args).status, 2);
    }
    EXPECT_FALSE(std::filesystem::exists(path("a")));
}

}  // namespace
