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

namespace {

class OddFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = headless::make_temp_dir();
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
    void TearDown() override { headless::remove_tree(dir_); }
    std::string at(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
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

}  // namespace
