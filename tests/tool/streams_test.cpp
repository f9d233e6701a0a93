// glyphed-tool's standard streams ("-" as an input or an output), the size
// limits of standard input, empty results and outputs that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "fontfile/fontfile.h"
#include "support/bmp_fixtures.h"
#include "support/glyph_fixtures.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class ToolStreams : public ::testing::Test {
  protected:
    void SetUp() override { dir = temp.str(); }
    test_support::TempDir temp{"glyphed-streams"};
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // The tool with stdin from `in` and stdout to `out` (a file, captured
    // when empty, closed when "closed").
    ToolRun tool(const std::vector<std::string>& args, const std::string& in = "/dev/null",
                 const std::string& out = "") {
        std::string cmd = quote(GLYPHED_TOOL_BIN);
        for (const std::string& a : args) cmd.append(" ").append(quote(a));
        const std::string out_file = out.empty() ? path("stdout") : out;
        cmd.append(" <").append(quote(in));
        if (out == "closed")
            cmd.append(" >&-");
        else
            cmd.append(" >").append(quote(out_file));
        cmd.append(" 2>").append(quote(path("stderr")));
        const int raw = std::system(cmd.c_str());
        ToolRun r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (out.empty()) r.out = headless::read_file(out_file);
        r.err = headless::read_file(path("stderr"));
        fs::remove(path("stdout"));
        fs::remove(path("stderr"));
        return r;
    }

    void write(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(glyph_fixtures::write_file(path(name), bytes));
    }

    // A ring and a block on the grid, as a dot-matrix file.
    std::string glyph_file() {
        Bytes bm(glyph_fixtures::CELLS, 0);
        glyph_fixtures::draw_ring(bm.data(), 120, 120, 60, 30);
        glyph_fixtures::fill_block(bm.data(), 200, 20, 30, 50);
        write("g.dm", glyph_fixtures::matrix_file_bytes(bm.data()));
        return path("g.dm");
    }

    // A font file holding the glyph file's outlines under code 8801.
    std::string font_file() {
        const std::string dm = glyph_file();
        const ToolRun r =
            tool({"convert", "--matrix", dm, "--face", "1", "--code", "8801", "--font-dir", dir});
        EXPECT_EQ(r.status, 0) << r.err;
        return path("foutline.e00");
    }

    std::string dir;
};

// The stream form of each command gives the bytes its file form gives.
TEST_F(ToolStreams, StandardStreamsCarryWhatFilesCarry) {
    const std::string dm = glyph_file(), font = font_file();
    write("s.bmp", bmp_fixtures::sample_scan());
    const std::string bmp = path("s.bmp"), corners = "60,50,72,562,584,574,572,62";
    const std::string out = path("out");
    const struct {
        const char* what;
        std::vector<std::string> file_form;  // writes `out`, or standard output when it names none
        std::vector<std::string> stream_form;
        std::string in;  // the stream form's standard input
    } cases[] = {
        {"trace -o", {"trace", "--fit", "-o", out, dm}, {"trace", "--fit", "-"}, dm},
        {"trace to standard output", {"trace", dm}, {"trace", "-o", "-", "-"}, dm},
        {"resample",
         {"resample", bmp, "--corners", corners, "-o", out},
         {"resample", "-", "--corners", corners, "-o", "-"},
         bmp},
        {"export --svg",
         {"export", font, "8801", "--svg", out, "--points"},
         {"export", "-", "8801", "--points", "--svg", "-"},
         font},
        {"export --glif",
         {"export", font, "8801", "--glif", out},
         {"export", "-", "8801", "--glif", "-"},
         font},
        {"dump", {"dump", font, "8801"}, {"dump", "-", "8801"}, font},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool to_file =
            std::find(c.file_form.begin(), c.file_form.end(), out) != c.file_form.end();
        const ToolRun by_file = tool(c.file_form);
        ASSERT_EQ(by_file.status, 0) << by_file.err;
        const std::string expected = to_file ? headless::read_file(out) : by_file.out;
        ASSERT_GT(expected.size(), 20u);
        fs::remove(out);

        const ToolRun by_stream = tool(c.stream_form, c.in);
        EXPECT_EQ(by_stream.status, 0) << by_stream.err;
        EXPECT_EQ(by_stream.err, "");
        EXPECT_TRUE(by_stream.out == expected) << by_stream.out.size() << " " << expected.size();
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(path("-")));
    }

    // convert reads its glyph from standard input into the same font file.
    fs::create_directory(path("other"));
    const ToolRun r = tool(
        {"convert", "--matrix", "-", "--face", "1", "--code", "8801", "--font-dir", path("other")},
        dm);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(headless::read_file(path("other/foutline.e00")) == headless::read_file(font));
}

// Standard input is read only as far as the reader would read a file: a
// font file up to 983,040 bytes, a dot-matrix file's 8,196 (of which 8,165
// must be there).
TEST_F(ToolStreams, StandardInputKeepsTheFilesLimits) {
    Bytes font(size_t(FONT_FILE_MAX_SIZE), 0);
    const Bytes fresh = [&] {
        font_file();
        std::string text = headless::read_file(path("foutline.e00"));
        return Bytes(text.begin(), text.end());
    }();
    std::copy(fresh.begin(), fresh.end(), font.begin());
    write("max.e00", font);
    font.push_back(0);
    write("over.e00", font);
    ToolRun r = tool({"dump", "-", "8801"}, path("max.e00"));
    EXPECT_EQ(r.status, 0) << r.err;
    r = tool({"dump", "-"}, path("over.e00"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "glyphed-tool: dump: standard input: longer than the 983040 bytes a file may have\n");
    EXPECT_EQ(r.out, "");

    // A block of ink; the last record may be one byte short of all of it.
    Bytes dm(4 + 256 * 32, 0);
    for (int y = 100; y < 120; ++y) dm[size_t(4 + y * 32 + 3)] = 0xFF;
    Bytes longer = dm;
    longer.resize(20000, 0xFF);  // past the records: never read
    write("long.dm", longer);
    dm.resize(4 + 255 * 32 + 1);
    write("least.dm", dm);
    dm.pop_back();
    write("short.dm", dm);
    const ToolRun from_file = tool({"trace", path("least.dm")});
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out.substr(from_file.out.find("outlines:")), "outlines: 1\n");
    for (const char* name : {"least.dm", "long.dm"}) {
        SCOPED_TRACE(name);
        r = tool({"trace", "-"}, path(name));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, from_file.out);
    }
    r = tool({"trace", "-"}, path("short.dm"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("glyphed-tool: trace: standard input: too short", 0), 0u) << r.err;
}

// An empty result is written, said on standard error, and has status 4.
TEST_F(ToolStreams, EmptyResultsAreSaidWithStatusFour) {
    write("blank.dm", Bytes(4 + 256 * 32, 0));
    ToolRun r = tool({"trace", path("blank.dm")});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "outlines: 0\n");
    EXPECT_EQ(r.err, "glyphed-tool: trace: " + path("blank.dm") + ": no outline traced\n");

    const std::string font = font_file();
    r = tool({"export", font, "9184", "--svg", "-"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("<svg"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "glyphed-tool: export: code 9184 has no contours\n");

    r = tool({"convert", "--matrix", path("blank.dm"), "--face", "1", "--code", "8801",
              "--font-dir", dir});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.rfind("glyphed-tool: convert: no outline traced", 0), 0u) << r.err;
    r = tool({"export", font, "--all", "--glif-dir", path("glyphs")});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "0 glyphs\n");
    EXPECT_EQ(r.err, "glyphed-tool: export: no character has contours\n");
    EXPECT_TRUE(fs::exists(path("glyphs/contents.plist")));
}

// Output that cannot be written (a closed standard output, a file in a
// missing folder or over a folder) is a failure in one line.
TEST_F(ToolStreams, UnwritableOutputFailsInOneLine) {
    const std::string dm = glyph_file();
    const std::string font = font_file();
    write("s.bmp", bmp_fixtures::sample_scan());
    const std::string corners = "60,50,72,562,584,574,572,62";
    const struct {
        std::vector<std::string> args;
        std::string out;  // standard output: "closed", or captured when empty
        std::string message;
    } cases[] = {
        {{"trace", dm}, "closed", "glyphed-tool: trace: cannot write standard output: "},
        {{"trace", "-o", path("no/such/dir"), dm}, "", "glyphed-tool: trace: cannot write "},
        {{"resample", path("s.bmp"), "--corners", corners, "-o", "-"},
         "closed",
         "glyphed-tool: resample: cannot write standard output: "},
        {{"resample", path("s.bmp"), "--corners", corners, "-o", path("no/x.dm")},
         "",
         "glyphed-tool: resample: cannot write " + path("no/x.dm") + ": "},
        {{"export", font, "8801", "--glif", "-"},
         "closed",
         "glyphed-tool: export: cannot write standard output: "},
        {{"dump", font}, "closed", "glyphed-tool: dump: cannot write standard output: "},
        {{"export", font, "8801", "--svg", dir}, "", "glyphed-tool: export: cannot write " + dir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun r = tool(c.args, "/dev/null", c.out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists(path("no")));
}

}  // namespace
