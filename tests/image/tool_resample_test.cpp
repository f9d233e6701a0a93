// glyphed-tool resample: the dot-matrix file it writes, and its refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/bmp_fixtures.h"
#include "support/temp_dir.h"

using namespace bmp_fixtures;

namespace {

// Runs the command-line binary through the shell and judges it from outside, by exit status,
// stderr text and the file it leaves behind. Each test writes its bitmap into the fixture's
// temporary directory, launches one resample command per run_tool call, then inspects the result.
// Status 0 goes with a written grid, 1 with a refused picture or frame, 2 with malformed
// arguments.
struct ToolRun {
    int status;
    std::string err;
};

std::string quote(const std::string& s) { return "'" + s + "'"; }

// The redirect truncates stderr.txt on each run, so err belongs to this call alone. std::system
// returns a wait status rather than an exit code, and anything but a normal exit becomes -1, which
// no test expects.
ToolRun run_tool(const std::string& args, const std::string& dir) {
    const std::string err_file = dir + "/stderr.txt";
    const std::string cmd =
        std::string(quote(GLYPHED_TOOL_BIN)) + " resample " + args + " 2>" + quote(err_file);
    const int raw = std::system(cmd.c_str());
    const std::vector<uint8_t> err = read_file(err_file);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

class ToolResample : public ::testing::Test {
  protected:
    test_support::TempDir temp{"glyphed-resample"};
    std::string dir;
    void SetUp() override {
        dir = temp.str();
        ASSERT_FALSE(dir.empty());
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

}  // namespace

TEST_F(ToolResample, WritesTheGridAsADotMatrixFile) {
    // A 256 frame copies pixels one to one: ink at frame pixels (0, 0) and
    // (31, 10) gives record 0 byte 0 = 0x80 and record 10 byte 3 = 0x01.
    auto ink = [](int x, int y) { return (x == 30 && y == 40) || (x == 61 && y == 50); };
    ASSERT_TRUE(write_file(path("in.bmp"), make_bmp(300, 300, ink)));
    const ToolRun r =
        run_tool(quote(path("in.bmp")) + " --corners 30,40,30,296,286,296,286,40 -o " +
                     quote(path("out.dm")),
                 dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> out = read_file(path("out.dm"));
    ASSERT_EQ(out.size(), 4u + 256 * 32);
    std::vector<uint8_t> expected(out.size(), 0);
    expected[4] = 0x80;
    // Pixel (31, 10) lies in the record starting at 4 + 32 * 10 = 324; 31 / 8 = 3 gives offset
    // 327, and 31 % 8 = 7 picks the lowest bit, since the leftmost pixel takes the highest.
    expected[4 + 32 * 10 + 3] = 0x01;
    EXPECT_TRUE(out == expected);
}

TEST_F(ToolResample, RefusesBadFilesAndFramesWithoutWritingOutput) {
    ASSERT_TRUE(write_file(path("small.bmp"), blank_bmp(100, 100)));
    ASSERT_TRUE(write_file(path("short.bmp"), truncated(blank_bmp(100, 100), 500)));
    ASSERT_TRUE(write_file(path("flat.bmp"), with_fields(blank_bmp(100, 100), 100, 0)));
    const struct {
        const char* file;
        const char* corners;
        const char* reason;
    } cases[] = {
        {"small.bmp", "49,26,56,608,607,603,604,18", "outside the picture"},
        {"small.bmp", "10,10,10,10,60,60,60,10", "share a row"},
        {"short.bmp", "0,0,0,50,50,50,50,0", "shorter than its pixel rows"},
        {"flat.bmp", "0,0,0,50,50,50,50,0", "height is zero"},
        {"missing.bmp", "0,0,0,50,50,50,50,0", "No such file"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run_tool(
            quote(path(c.file)) + " --corners " + c.corners + " -o " + quote(path("out.dm")), dir);
        EXPECT_EQ(r.status, 1) << c.file << " " << c.corners;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The cases share one output path and none may create it, so a file left by an earlier
        // case fails here too.
        EXPECT_NE(access(path("out.dm").c_str(), F_OK), 0) << "output written for " << c.file;
    }
}

TEST_F(ToolResample, BadArgumentsAreUsageErrors) {
    ASSERT_TRUE(write_file(path("in.bmp"), blank_bmp(100, 100)));
    // In turn: too few numbers, no output option, a letter after the last number, and a number
    // that is too large.
    for (const char* args :
         {"--corners 1,2,3 -o x.dm", "--corners 1,2,3,4,5,6,7,8",
          "--corners 1,2,3,4,5,6,7,8x -o x.dm", "--corners 1,2,3,4,5,6,7,70000 -o x.dm"}) {
        const ToolRun r = run_tool(quote(path("in.bmp")) + " " + args, dir);
        EXPECT_EQ(r.status, 2) << args;
    }
}
