// glyphed-tool convert --batch LIST writes the font file one convert per line
// would leave, byte for byte, and prints what those converts print; a line
// whose glyph cannot be read fails alone; a bad list converts nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_fixtures.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Built on the source folder, so the path holds whatever folder the test is started from.
std::string golden(const char* name) {
    return std::string(GLYPHED_SOURCE_DIR) + "/tests/golden/glyphs/" + name;
}

class ConvertBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tmp.str();
        ASSERT_TRUE(bmp_fixtures::write_file(dir + "/s.bmp", bmp_fixtures::sample_scan()));
        // Joins the corner pairs into one argument of eight numbers, x0,y0,x1,y1 and so on. The
        // comma goes before each pair except the first, so none is left at the end.
        for (int i = 0; i < 4; ++i) {
            if (i) corners += ",";
            corners += std::to_string(bmp_fixtures::SCAN_CORNERS_X[i]) + "," +
                       std::to_string(bmp_fixtures::SCAN_CORNERS_Y[i]);
        }
        // 4 + 256 * 32 = 8196 zero bytes, the size of a whole matrix file, so this input differs
        // from missing.dm: it can be opened but has no ink.
        headless::write_file(dir + "/empty.dm", std::string(4 + 256 * 32, '\0'));
        // Each way of converting gets its own font folder, so neither adds to the other's font
        // file.
        fs::create_directories(dir + "/one");
        fs::create_directories(dir + "/batch");
    }

    static headless::RunResult tool(const std::vector<std::string>& args) {
        return headless::run_program(GLYPHED_TOOL_BIN, args);
    }

    test_support::TempDir tmp;
    std::string dir, corners;
};

TEST_F(ConvertBatch, WritesWhatOneConvertPerLineWrites) {
    struct Line {
        std::string code, input, corners;
    };
    // A code twice (the later glyph wins), a scan with its corners, a glyph
    // without ink after one of many outlines, and a missing file among them.
    const std::vector<Line> lines = {
        {"8801", golden("uming-56ca.dm"), ""}, {"8802", golden("uming-570b.dm"), ""},
        {"8803", dir + "/s.bmp", corners},     {"8804", dir + "/missing.dm", ""},
        {"8801", golden("uming-5716.dm"), ""}, {"9094", golden("uming-6176.dm"), ""},
        {"8805", dir + "/empty.dm", ""},
    };
    for (const char* fit : {"", "--fit"}) {
        SCOPED_TRACE(*fit ? "with --fit" : "without --fit");
        headless::RunResult want;
        want.status = 0;
        for (const Line& l : lines) {
            std::vector<std::string> args = {"convert",    "--face", "2",   "--font-dir",
                                             dir + "/one", "--code", l.code};
            if (*fit) args.push_back(fit);
            if (l.corners.empty()) {
                args.insert(args.end(), {"--matrix", l.input});
            } else {
                args.insert(args.end(), {"--bmp", l.input, "--corners", l.corners});
            }
            const headless::RunResult r = tool(args);
            want.out += r.out;
            want.err += r.err;
            if (r.status != 0) want.status = 1;
        }
        ASSERT_EQ(want.status, 1);

        // Behind the third line, lines of missing files enough to take the
        // rest of the list past the lines converted at a time; each says what
        // its own convert says.
        const headless::RunResult gap = tool({"convert", "--face", "2", "--font-dir", dir + "/one",
                                              "--code", "8806", "--matrix", dir + "/gap.dm"});
        ASSERT_EQ(gap.status, 1);
        std::string list = "# code, input, corners of a scan\n\n", gaps;
        for (size_t i = 0; i < lines.size(); ++i) {
            list += lines[i].code + " " + lines[i].input + "  " + lines[i].corners + "\n";
            if (i != 2) continue;
            for (int k = 0; k < 300; ++k) {
                list += "8806 " + dir + "/gap.dm\n";
                gaps += gap.err;
            }
        }
        const size_t third =
            want.err.find(dir + "/missing.dm") == std::string::npos
                ? want.err.size()
                : want.err.rfind("glyphed-tool", want.err.find(dir + "/missing.dm"));
        want.err.insert(third, gaps);
        headless::write_file(dir + "/list.txt", list);
        std::vector<std::string> args = {
            "convert", "--face", "2", "--font-dir", dir + "/batch", "--batch", dir + "/list.txt"};
        if (*fit) args.push_back(fit);
        const headless::RunResult r = tool(args);
        EXPECT_EQ(r.status, 1);
        auto replace_dir = [&](std::string s) {
            for (size_t at; (at = s.find(dir + "/one")) != std::string::npos;)
                s.replace(at, dir.size() + 4, dir + "/batch");
            return s;
        };
        EXPECT_EQ(r.out, replace_dir(want.out));
        EXPECT_EQ(r.err, want.err);
        const std::vector<uint8_t> one = bmp_fixtures::read_file(dir + "/one/foutline.e01");
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(one == bmp_fixtures::read_file(dir + "/batch/foutline.e01"));
        fs::remove(dir + "/one/foutline.e01");
        fs::remove(dir + "/batch/foutline.e01");
    }
}

// The most memory a convert --batch of the list took, in kilobytes; the list
// is named, or given on standard input. -1 when the run could not be made.
long batch_peak_kb(const std::string& dir, const std::string& list, bool on_stdin) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (on_stdin) {
            const int in = open(list.c_str(), O_RDONLY);
            dup2(in, 0);
        }
        const std::string font_dir = dir + "/batch";
        execl(GLYPHED_TOOL_BIN, GLYPHED_TOOL_BIN, "convert", "--face", "1", "--font-dir",
              font_dir.c_str(), "--batch", on_stdin ? "-" : list.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
    return usage.ru_maxrss;
}

TEST_F(ConvertBatch, ALongListCostsNoMoreMemoryThanAShortOne) {
    // 30,000 lines naming missing glyph files: each fails at once, so the
    // run is quick, and a list kept whole would take tens of megabytes.
    std::string list;
    for (int i = 0; i < 30000; ++i)
        list += "8801 " + dir + "/missing-" + std::to_string(i) + ".dm\n";
    headless::write_file(dir + "/long.txt", list);
    headless::write_file(dir + "/short.txt", "8801 " + dir + "/missing.dm\n");
    for (bool on_stdin : {false, true}) {
        SCOPED_TRACE(on_stdin ? "standard input" : "named list");
        const long short_kb = batch_peak_kb(dir, dir + "/short.txt", on_stdin);
        const long long_kb = batch_peak_kb(dir, dir + "/long.txt", on_stdin);
        ASSERT_GT(short_kb, 0);
        EXPECT_LT(long_kb, short_kb + 8 * 1024) << short_kb << " KB for one line";
    }
}

TEST_F(ConvertBatch, ABadListConvertsNothing) {
    const std::string good = "8801 " + golden("uming-56ca.dm") + "\n";
    const std::pair<std::string, const char*> lists[] = {
        {good + "8801\n", "line 2: no input file"},
        {good + "88x1 a.dm\n", "line 2: '88x1' is not a character code"},
        {good + "8801 a.bmp 1,2,3\n", "line 2: '1,2,3' is not eight"},
        {good + "8801 a.bmp 1,2,3,4,5,6,7,8 extra\n", "line 2: wants CODE INPUT"},
    };
    for (const auto& [list, message] : lists) {
        SCOPED_TRACE(list);
        headless::write_file(dir + "/list.txt", list);
        const headless::RunResult r = tool(
            {"convert", "--face", "1", "--font-dir", dir + "/batch", "--batch", dir + "/list.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Face 1 is stored in foutline.e00, while face 2 in the test above uses foutline.e01.
        EXPECT_FALSE(fs::exists(dir + "/batch/foutline.e00"));
    }
    // --batch with a glyph of its own is a usage error.
    const headless::RunResult r =
        tool({"convert", "--face", "1", "--batch", "-", "--code", "8801"});
    // Status 2 sets wrong usage apart from the status 1 of a bad list.
    EXPECT_EQ(r.status, 2);
}

}  // namespace
