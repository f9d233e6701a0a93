// glyphed-tool trace on dot-matrix files: the printed outlines, the bad
// inputs, and the committed example that must stay what the fixture draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/glyph_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace glyph_fixtures;
namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so a
// caller has to check what it got.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether line is "outline N P:" and P points " k,x,y"; gives N.
bool is_outline_line(const std::string& line, int& number) {
    int points = 0, used = 0;
    // %n does not count towards sscanf's result and is stored only once the colon has matched, so
    // used == 0 catches a header without its colon. For "outline 0 4: 0,10,20" used becomes 12,
    // the place of the space before the first point.
    if (std::sscanf(line.c_str(), "outline %d %d:%n", &number, &points, &used) != 2 || used == 0)
        return false;
    size_t at = size_t(used);
    for (int i = 0; i < points; ++i) {
        int k, x, y, n = 0;
        // %d skips white space by itself, so the space is checked by hand. With fewer points than
        // announced, line[at] is the string's closing null and the line fails.
        if (line[at] != ' ' || std::sscanf(line.c_str() + at, " %d,%d,%d%n", &k, &x, &y, &n) != 3)
            return false;
        at += size_t(n);
    }
    return points > 0 && at == line.size();
}

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

class ToolTrace : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = temp.path();
        ASSERT_FALSE(dir.empty());
    }
    test_support::TempDir temp{"glyphed-tool-trace"};

    // The tool on one file argument, quoted for the shell.
    ToolRun run(const std::string& file) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        std::string cmd;
        // Gives 'tool' trace 'file' >'stdout' 2>'stderr', so a space in a path does not split an
        // argument. The redirections truncate both files, so nothing of an earlier run is left in
        // them.
        for (const std::string& part :
             {std::string("'"), std::string(GLYPHED_TOOL_BIN), std::string("' trace '"), file,
              std::string("' >'"), out.string(), std::string("' 2>'"), err.string(),
              std::string("'")})
            cmd += part;
        int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code. An abnormal end gives -1, which no
        // test expects.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }

    std::string matrix_file(const std::string& name, const uint8_t* bitmap) {
        fs::path p = dir / name;
        EXPECT_TRUE(write_matrix_file(p.string(), bitmap));
        return p.string();
    }

    fs::path dir;
    std::vector<uint8_t> bm = std::vector<uint8_t>(CELLS);
};

TEST_F(ToolTrace, PrintsEveryOutlineAndTheTotal) {
    fill_block(bm.data(), 10, 20, 10, 10);
    fill_block(bm.data(), 13, 23, 4, 4, 0);
    ToolRun r = run(matrix_file("hole.dm", bm.data()));
    EXPECT_EQ(r.status, 0);
    // The hole covers x 13 to 16 and y 23 to 26. Its outline lies on the ink around it, x 12 to 17
    // and y 22 to 27, and runs the opposite way to the outer one.
    EXPECT_EQ(r.out,
              "outline 0 4: 0,10,20 0,10,29 0,19,29 0,19,20\n"
              "outline 1 4: 0,17,22 0,17,27 0,12,27 0,12,22\n"
              "outlines: 2\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(ToolTrace, EmptyGlyphHasNoOutlines) {
    const std::string file = matrix_file("empty.dm", bm.data());
    ToolRun r = run(file);
    // A readable file without ink is told apart from bad input, which gives 1, and the total is
    // still printed.
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "outlines: 0\n");
    EXPECT_EQ(r.err, "glyphed-tool: trace: " + file + ": no outline traced\n");
}

// One line on standard error naming the file, status 1, nothing on stdout.
TEST_F(ToolTrace, BadInputFailsWithOneLine) {
    const fs::path short_file = dir / "short.dm";
    ASSERT_TRUE(write_file(short_file.string(), std::vector<uint8_t>(4, 0)));
    const fs::path missing = dir / "missing.dm";
    const fs::path folder = dir / "folder.dm";
    fs::create_directories(folder);
    for (const fs::path& p : {missing, short_file, folder}) {
        SCOPED_TRACE(p.string());
        ToolRun r = run(p.string());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(p.string()), std::string::npos) << r.err;
        // On an empty string size() - 1 wraps to npos, which find also gives when there is no
        // newline, so the next check would pass without this one.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// The overflow diagnostic goes to standard error and never into the outlines.
TEST_F(ToolTrace, OverflowDiagnosticStaysOffStandardOutput) {
    draw_comb(bm.data());
    ToolRun r = run(matrix_file("comb.dm", bm.data()));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("out of aword range\n"), std::string::npos);
    EXPECT_EQ(r.out.find("aword"), std::string::npos);
    const size_t end = r.out.find('\n');
    int number = -1;
    ASSERT_NE(end, std::string::npos) << r.out;
    EXPECT_TRUE(is_outline_line(r.out.substr(0, end), number)) << r.out;
    EXPECT_EQ(number, 0);
    EXPECT_EQ(r.out.substr(end + 1), "outlines: 1\n");
}

// examples/busy.dm is the busy glyph of the fixtures, byte for byte, and the
// tool finds its 14 outlines.
TEST_F(ToolTrace, BusyExampleMatchesTheFixture) {
    draw_busy_glyph(bm.data());
    const fs::path example = fs::path(GLYPHED_SOURCE_DIR) / "examples" / "busy.dm";
    std::vector<uint8_t> expected = matrix_file_bytes(bm.data());
    std::string committed = slurp(example);
    // 4 header bytes and 256 records of 32 bytes. std::equal takes its length from expected alone,
    // so the size must be settled before committed is read.
    ASSERT_EQ(committed.size(), size_t(8196));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), committed.begin(),
                           [](uint8_t a, char b) { return a == uint8_t(b); }));

    ToolRun r = run(example.string());
    EXPECT_EQ(r.status, 0);
    int n = 0;
    size_t pos = 0;
    // The total has an s as its eighth character where an outline line has a space, so the loop
    // stops with pos at the start of the total.
    for (size_t nl; (nl = r.out.find('\n', pos)) != std::string::npos &&
                    r.out.compare(pos, 8, "outlines") != 0;
         pos = nl + 1, ++n) {
        std::string text = r.out.substr(pos, nl - pos);
        int number = -1;
        ASSERT_TRUE(is_outline_line(text, number)) << text;
        EXPECT_EQ(number, n);
    }
    EXPECT_EQ(n, 14);
    EXPECT_EQ(r.out.substr(pos), "outlines: 14\n");
}

}  // namespace
