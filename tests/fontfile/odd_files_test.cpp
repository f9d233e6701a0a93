// The tool given names that lead to a FIFO, a device, a folder or a huge
// file: every command refuses with one line instead of blocking, growing
// without bound or replacing the device, and writes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

class OddFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = tmp_.str();
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
        ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
        ASSERT_EQ(symlink("/dev/null", at("null").c_str()), 0);
        ASSERT_EQ(mkdir(at("folder").c_str(), 0700), 0);
        int fd = open(at("huge").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);  // sparse: costs no disk
        close(fd);
    }
    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    test_support::TempDir tmp_{"glyphed-odd"};
    std::string dir_;
};

TEST_F(OddFiles, EveryReadingCommandRefusesWithOneLine) {
    const std::vector<std::string> before = names();
    struct Command {
        std::vector<std::string> args;  // "@" stands for the odd file
        bool huge_refused;              // a 3 GB file is refused (not just read in part)
    } commands[] = {
        {{"dump", "@"}, true},
        {{"export", "@", "8801", "--svg", "out.svg"}, true},
        {{"trace", "@"}, false},
        {{"resample", "@", "--corners", "0,0,0,9,9,9,9,0", "-o", "out.dm"}, false},
        {{"convert", "--matrix", "@", "--face", "1", "--code", "8801"}, false},
    };
    for (const Command& c : commands) {
        for (const char* odd : {"fifo", "zero", "folder", "huge"}) {
            std::vector<std::string> args = c.args;
            for (std::string& a : args)
                if (a == "@") a = at(odd);
            SCOPED_TRACE(args[0] + " " + odd);
            // A hang would be killed at the time-out and show as 137.
            headless::RunResult r = headless::run_program(GLYPHED_TOOL_BIN, args, dir_, 20);
            if (std::string(odd) == "huge" && !c.huge_refused) continue;
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_EQ(names(), before);
}

TEST_F(OddFiles, DeviceBehindAWrittenNameStaysADevice) {
    // init-def writes c:\kelm.def; export writes its document.
    ASSERT_EQ(symlink("/dev/null", at("kelm.def").c_str()), 0);
    headless::RunResult r =
        headless::run_program(GLYPHED_TOOL_BIN, {"init-def", "--drive", "C=" + dir_, "c:\\fonts"});
    EXPECT_EQ(r.status, 1) << r.err;
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ASSERT_EQ(lstat(at("kelm.def").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A save into a font file that dump and export refuse (a directory block
// without its end mark) is refused too, the file left as it was: the tool
// says so in one line, the editor shows "文件模式错! " and keeps the library
// unsaved.
TEST_F(OddFiles, SaveIntoAFileTheReaderRefusesLeavesItUnchanged) {
    std::string font(196608, '\0');
    for (size_t i = 0; i < font.size(); i += 2) font.replace(i, 2, "\xFE\xFF");
    // 8802's block: 42 empty contours inside its area (page 12, offset
    // 2048), then no end mark in the words left.
    for (size_t i = 512; i < 1024; ++i) font[i] = 0;
    for (size_t e = 0; e < 42; ++e) {
        font[512 + 12 * e + 8] = 12;
        font[512 + 12 * e + 11] = 2048 >> 8;
    }
    headless::write_file(at("foutline.e00"), font);
    headless::write_file(at("g.dm"), std::string(8196, '\x01'));

    headless::RunResult r = headless::run_program(
        GLYPHED_TOOL_BIN,
        {"convert", "--matrix", at("g.dm"), "--face", "1", "--code", "8801", "--font-dir", dir_});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("end mark"), std::string::npos) << r.err;
    EXPECT_EQ(headless::read_file(at("foutline.e00")), font);

    std::string def(63, '\0');
    def.replace(22, 3, "c:\\");
    headless::write_file(at("kelm.def"), def);
    // s, then the file menu's save: typeface 1, code 8801, the box's Enter.
    r = headless::run_script(
        "key s\nkey Enter\nkey Alt+F\nkey Down\nkey Down\nkey Enter\nkey Enter\ntype 8801\n"
        "key Enter\nkey Enter\ndump d.txt\nkey q\nkey n\n",
        {"--drive", "C=" + dir_}, dir_, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("end mark"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("can't open font file"), std::string::npos) << r.err;
    EXPECT_EQ(headless::parse_dump(at("d.txt")).at("lib_modified"), "1");
    EXPECT_EQ(headless::read_file(at("foutline.e00")), font);
}

// Under a file size limit the tool's writes fail with a message (SIGXFSZ is
// ignored) instead of the signal killing the tool, and leave nothing
// behind. The limit of one 512-byte block leaves room for the message.
TEST_F(OddFiles, FileSizeLimitIsAReportedWriteFailure) {
    headless::write_file(at("g.dm"), std::string(8196, '\x01'));
    const std::vector<std::string> before = names();
    headless::RunResult r = headless::run_program(
        "/bin/sh",
        {"-c", std::string("trap - XFSZ; ulimit -f 1; exec '") + GLYPHED_TOOL_BIN +
                   "' convert --matrix g.dm --face 1 --code 8801 --font-dir ."},
        dir_);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    std::vector<std::string> after = names();
    std::erase(after, ".foutline.e00.glyphed-lock");
    EXPECT_EQ(after, before);
}

}  // namespace
