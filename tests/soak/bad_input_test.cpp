// Malformed input of every reader, through the programs a user runs: the
// editor's open commands and save, glyphed-tool dump and the headless
// script. Each ends in its message (or the tool's one-line error, or the
// launcher's line-numbered refusal), the library is as before, and no file
// in the folder has changed.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fontfile/font_store.h"
#include "fontfile/layout.h"
#include "support/bmp_fixtures.h"
#include "support/glyph_fixtures.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Every file below dir with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // Keys are paths relative to dir, so comparing two snapshots shows a file that was added,
    // removed, renamed or changed in content. Directories and timestamps are not recorded.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[fs::relative(e.path(), dir).string()] = headless::read_file(e.path().string());
    return files;
}

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = temp.str();
        ASSERT_FALSE(dir.empty());
    }
    test_support::TempDir temp{"glyphed-bad-input"};
    void put(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(bmp_fixtures::write_file(dir + "/" + name, bytes));
    }
    headless::RunResult editor(const std::string& script) {
        return headless::run_script(script, {"--drive", "C=" + dir}, dir, 60);
    }
    std::string dir;
};

Bytes ring_matrix() {
    // The buffer is static and keeps the cells of the previous call, so it is cleared before
    // drawing.
    static uint8_t bm[glyph_fixtures::CELLS];
    glyph_fixtures::clear(bm);
    glyph_fixtures::draw_ring(bm, 128, 128, 90, 50);
    return glyph_fixtures::matrix_file_bytes(bm);
}

// The shape is a filled disc around (32, 32): (51, 32) gives 361 and belongs to it, (52, 32) gives
// 400 and does not.
Bytes ring_bmp() {
    return bmp_fixtures::make_bmp(
        64, 64, [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 400; });
}

// An error box rings eleven times, a plain message once.
constexpr int ERROR_BELLS = 11;
constexpr int MESSAGE_BELLS = 1;

TEST_F(BadInput, OpenCommandsRefuseMalformedFilesAndKeepTheLibrary) {
    struct Case {
        const char* what;
        bool image;  // the scan open, else the dot-matrix open
        Bytes file;
        int bells;
    };
    Bytes matrix_100 = ring_matrix();
    matrix_100.resize(4 + 32 * 100);
    const Bytes bmp = ring_bmp();
    const std::vector<Case> cases = {
        {"empty dot-matrix file", false, {}, MESSAGE_BELLS},
        {"dot-matrix file ending in its header", false, {1, 2, 3}, MESSAGE_BELLS},
        {"dot-matrix file of 100 records", false, matrix_100, MESSAGE_BELLS},
        {"empty BMP", true, {}, ERROR_BELLS},
        {"BMP ending inside the size fields", true, bmp_fixtures::truncated(bmp, 20), ERROR_BELLS},
        {"BMP with zero width", true, bmp_fixtures::with_fields(bmp, 0, 64), ERROR_BELLS},
        // (a negative height is a picture stored top-down, read since)
        {"BMP with zero height", true, bmp_fixtures::with_fields(bmp, 64, 0), ERROR_BELLS},
        {"BMP wider than a row buffer", true, bmp_fixtures::with_fields(bmp, 70000, 64),
         ERROR_BELLS},
        {"BMP shorter than its rows", true, bmp_fixtures::truncated(bmp, bmp.size() - 9),
         ERROR_BELLS},
        {"BMP without the white palette word", true, bmp_fixtures::without_white(bmp), ERROR_BELLS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("bad.dat", c.file);
        const auto before = snapshot(dir);
        // File menu: the scan open is item 1, the dot-matrix open item 2; the
        // box is closed with Enter, then the state is dumped.
        const std::string script =
            std::string("key Alt+F\n") + (c.image ? "" : "key Down\n") +
            "key Enter\ntype bad.dat\nkey Enter\nkey Enter\ndump state.txt\nkey q\n";
        const headless::RunResult r = editor(script);
        ASSERT_EQ(r.status, 0) << r.err;
        auto d = headless::parse_dump(dir + "/state.txt");
        EXPECT_EQ(d["bells"], std::to_string(c.bells));
        EXPECT_EQ(d["lib_count"], "1");
        EXPECT_EQ(d["work_len"], "24");
        EXPECT_EQ(d["lib_modified"], "0");
        fs::remove(dir + "/state.txt");
        EXPECT_EQ(snapshot(dir), before);
    }
}

// Storing the contour rings once and the refused save eleven times, so the dump shows 12 bells.
// lib_modified must stay 1, since the change has not reached a file and leaving still has to ask
// about it.
TEST_F(BadInput, SaveWithABrokenDefinitionFileIsRefusedAndTheLibraryStaysUnsaved) {
    struct Case {
        const char* what;
        Bytes definition;  // empty: no definition file
        const char* diagnostic;
    };
    // The 30 bytes are all zero, so that file does hold a zero byte and is refused for its length;
    // the 63 bytes of x hold none.
    const std::vector<Case> cases = {
        {"no definition file", {}, "no kelm.def"},
        {"definition file shorter than its field", Bytes(30, 0), "kelm.def err"},
        {"field without a zero byte", Bytes(63, 'x'), "kelm.def err"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, so that the case without a definition really has
        // none; fs::remove on a missing file is no error.
        fs::remove(dir + "/kelm.def");
        if (!c.definition.empty()) put("kelm.def", c.definition);
        const auto before = snapshot(dir);
        // Store the contour (a change, one information box), then save from
        // the file menu; the error box is closed with Enter. The editor goes
        // on, so leaving asks the question, answered with n.
        const headless::RunResult r = editor(
            "key s\nkey Enter\nkey Alt+F\nkey Down\nkey Down\nkey Enter\nkey Enter\ndump "
            "state.txt\nkey q\nkey n\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << r.err;
        auto d = headless::parse_dump(dir + "/state.txt");
        EXPECT_EQ(d["bells"], std::to_string(MESSAGE_BELLS + ERROR_BELLS));
        EXPECT_EQ(d["lib_modified"], "1");
        fs::remove(dir + "/state.txt");
        EXPECT_EQ(snapshot(dir), before);
    }
}

TEST_F(BadInput, ToolDumpAndExportRefuseMalformedFontFilesWithOneLine) {
    Bytes good = fresh_font_file();
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes short_dir(good.begin(), good.begin() + 1000);
    Bytes no_end = good;
    std::fill(no_end.begin(), no_end.begin() + DIRECTORY_BLOCK_SIZE, 0);
    Bytes odd = good;
    // Seven words go over the first 14 bytes: one entry of six words, then the end mark where the
    // next entry would begin. The first word is the length, here 25, which is eight points of
    // three bytes and one byte over. The two entries below use 30, ten whole points, so their
    // length passes and the place of the data is what is wrong.
    const uint16_t odd_entry[7] = {25, 0, 0, 0, 12, 0, END_MARK};
    for (int i = 0; i < 7; ++i) put_word(&odd[size_t(2 * i)], odd_entry[i]);
    Bytes outside = good;
    const uint16_t far_entry[7] = {30, 0, 0, 0, 59, 0, END_MARK};  // another character's area
    for (int i = 0; i < 7; ++i) put_word(&outside[size_t(2 * i)], far_entry[i]);
    Bytes past_end = good;
    const uint16_t end_entry[7] = {30, 0, 0, 0, 12, 0, END_MARK};  // no data area in the file
    for (int i = 0; i < 7; ++i) put_word(&past_end[size_t(2 * i)], end_entry[i]);
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"directory cut short", short_dir},
        {"block without an end mark", no_end},
        {"length not a multiple of 3", odd},
        {"data in another character's area", outside},
        {"data past the end of the file", past_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("foutline.e00", c.file);
        const auto before = snapshot(dir);
        // The exports name an output file, so the snapshot would also show an out.svg or out.glif
        // left behind by a refused export.
        const std::vector<std::vector<std::string>> commands = {
            {"dump", "foutline.e00"},
            {"export", "foutline.e00", "8801", "--svg", "out.svg"},
            {"export", "foutline.e00", "8801", "--glif", "out.glif"},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + args[args.size() - 1]);
            const headless::RunResult r = headless::run_program(GLYPHED_TOOL_BIN, args, dir, 60);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.empty()) << r.out;
            // Needed before the next check: for an empty string find() gives npos and size() - 1
            // wraps to the same value, so silence would pass as one line. With text present, the
            // first newline has to be the last character.
            ASSERT_FALSE(r.err.empty());
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            EXPECT_EQ(snapshot(dir), before);
        }
    }
}

TEST_F(BadInput, MalformedScriptLineStopsTheRunBeforeAnything) {
    const char* const lines[] = {"key NoSuchKey", "mouse 640 0 none", "mouse 1 2 middle", "type",
                                 "shot",          "frobnicate"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const auto before = snapshot(dir);
        // The bad line is the third. The two before it are valid, and early.txt would turn up in
        // the snapshot if the dump had run before the whole script was checked.
        const headless::RunResult r =
            editor(std::string("dump early.txt\nkey s\n") + line + "\nkey q\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(dir), before);
    }
}

}  // namespace
