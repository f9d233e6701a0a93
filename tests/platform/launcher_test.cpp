// The glyphed launcher as a program: options, script errors, the end of a
// script, and the example script.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "glyphed_version.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

TEST(Launcher, BadOptionPrintsUsageWithStatusTwo) {
    auto r = headless::run_program(GLYPHED_BIN, {"--frobnicate"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Usage: glyphed"), std::string::npos) << r.err;
    r = headless::run_program(GLYPHED_BIN,
                              {"--headless", "--script", "x", "--drive", "C=/nonexistent/dir"});
    EXPECT_EQ(r.status, 2);
}

TEST(Launcher, HelpAndVersionGoToStandardOutput) {
    auto r = headless::run_program(GLYPHED_BIN, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "glyphed " GLYPHED_VERSION "\n");
    r = headless::run_program(GLYPHED_BIN, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Usage: glyphed [--headless"), std::string::npos) << r.out;
    for (const char* option :
         {"--script", "--check-invariants", "--no-mouse", "--drive", "--scale", "--aspect"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(Launcher, ScriptFaultsStopBeforeAnythingRuns) {
    test_support::TempDir temp("glyphed-launcher");
    const std::string dir = temp.str();
    auto r = headless::run_script("shot a.png\nkey q\nmouse 1 2 sideways\n", {}, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_TRUE(headless::read_file(dir + "/a.png").empty());  // nothing ran

    r = headless::run_program(GLYPHED_BIN, {"--headless", "--script", dir + "/missing.script"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.script"), std::string::npos) << r.err;
    r = headless::run_program(GLYPHED_BIN, {"--headless", "--script", dir});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "glyphed: cannot read script " + dir + ": it is a folder\n");
}

TEST(Launcher, AShotOrDumpThatCannotBeWrittenEndsTheRunSayingWhy) {
    // A FIFO (with no reader) or a device is refused at once, not waited on.
    test_support::TempDir dir("glyphed-launcher");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"dump /nonexistent/d.txt\n",
         "glyphed: line 2: cannot write dump /nonexistent/d.txt: No such file or directory\n"},
        {"dump /tmp\n", "glyphed: line 2: cannot write dump /tmp: Is a directory\n"},
        {"shot /nonexistent/s.png\n", "glyphed: line 2: cannot write /nonexistent/s.png"},
        {"dump fifo\n", "glyphed: line 2: cannot write dump fifo: not a regular file\n"},
        {"shot fifo\n", "glyphed: line 2: cannot write fifo: not a regular file\n"},
        {"dump /dev/null\n", "glyphed: line 2: cannot write dump /dev/null: not a regular file\n"},
    };
    for (const auto& [line, message] : cases) {
        auto r =
            headless::run_script(std::string("key Down\n") + line + "key q\n", {}, dir.str(), 20);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The most memory a headless run on the script took, in kilobytes (-1 when
// it did not end with status 0).
long peak_kb_of_run(const std::string& script) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Sanitizer builds: freed memory is not held back, so the peak is what
        // the run kept.
        setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(GLYPHED_BIN, GLYPHED_BIN, "--headless", "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

TEST(Launcher, LongScriptsCostNoMoreMemoryThanAShortOne) {
    test_support::TempDir temp("glyphed-launcher");
    const std::string dir = temp.str();
    headless::write_file(dir + "/short.script", "type 00\nkey q\n");
    {
        // 2.4 million keys, each a no-op at the start screen.
        std::ofstream out(dir + "/long.script", std::ios::binary);
        const std::string text(60000, '0');
        for (int i = 0; i < 40; ++i) out << "type " << text << "\n";
        out << "key q\n";
    }
    const long short_kb = peak_kb_of_run(dir + "/short.script");
    const long long_kb = peak_kb_of_run(dir + "/long.script");
    ASSERT_GT(short_kb, 0);
    ASSERT_GT(long_kb, 0);
    EXPECT_LT(long_kb - short_kb, 8 * 1024) << short_kb << " KB, then " << long_kb << " KB";

    // A line over 64 KB is refused by its number alone.
    headless::write_file(dir + "/over.script", "key q\nkey " + std::string(70000, 'x') + "\n");
    auto r = headless::run_program(GLYPHED_BIN, {"--headless", "--script", dir + "/over.script"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "glyphed: " + dir + "/over.script: line 2: longer than 65536 bytes\n");
}

TEST(Launcher, AStartUpFileThatIsNoRegularFileIsRefusedAtOnce) {
    test_support::TempDir dir("glyphed-launcher");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    headless::write_file(dir.file("q.script"), "key q\n");
    for (const char* name : {"fifo", "/dev/zero"}) {
        auto r = headless::run_program(
            GLYPHED_BIN, {"--headless", "--script", dir.file("q.script"), name}, dir.str(), 20);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.err, std::string("glyphed: ") + name + ": not a regular file\n");
    }
}

TEST(Launcher, ExhaustedScriptEndsWithStatusThree) {
    auto r = headless::run_script("key Down\n", {"--no-mouse"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("script ended while waiting for input"), std::string::npos) << r.err;
}

TEST(Launcher, ExampleScriptWritesAShotAndADump) {
    test_support::TempDir temp("glyphed-launcher");
    const std::string dir = temp.str();
    auto r = headless::run_program(
        GLYPHED_BIN,
        {"--headless", "--script", std::string(GLYPHED_SOURCE_DIR) + "/examples/start.script"},
        dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto shot = headless::read_shot(dir + "/start.png");
    ASSERT_EQ(shot.size(), 640u * 480u);
    for (uint8_t p : shot) ASSERT_LT(p, 16);
    auto d = headless::parse_dump(dir + "/start.txt");
    EXPECT_EQ(d["work_len"], "24");
    EXPECT_EQ(d["mouse_present"], "1");
    EXPECT_EQ(d["bells"], "0");
    std::string slot;
    EXPECT_EQ(headless::dump_slot(d, 1, &slot), 8);
    EXPECT_EQ(slot, d["work"]);
    EXPECT_EQ(headless::dump_slot(d, 2), 0);
}

}  // namespace

namespace {

TEST(Launcher, WindowRunEndsWhenTheWindowIsClosed) {
    // SIGTERM becomes a quit event, as closing the window does; the host
    // delivers it as Alt+F4 and the unchanged editor leaves at once, taking
    // its recovery file (kept out of the home folder) with it.
    test_support::TempDir state_dir("glyphed-state");
    const std::string state = state_dir.str();
    auto r = headless::run_program(GLYPHED_BIN, {"--scale", "1"}, "", 120,
                                   {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "GLYPHED_INVISIBLE_WINDOW=1", "XDG_STATE_HOME=" + state},
                                   {SIGTERM, 3000});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(state + "/glyphed"));
}

// Nowhere to show the window: one line, status 1, and nothing from SDL's
// probing of other displays. (Sanitizer builds: the system libraries SDL
// loads and unloads again leave allocations that cannot be told apart from
// ours, so leak checking is off for window runs.)
TEST(Launcher, NoDisplaySaysSoInOneLineWithStatusOne) {
    test_support::TempDir state_dir("glyphed-state");
    const std::string state = state_dir.str();
    const std::vector<std::string> cases[] = {
        {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="},
        {"SDL_VIDEODRIVER=", "DISPLAY=:987", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="},
        {"SDL_VIDEODRIVER=dummy", "GLYPHED_INVISIBLE_WINDOW="},
        {"SDL_VIDEODRIVER=offscreen", "GLYPHED_INVISIBLE_WINDOW="},
    };
    for (std::vector<std::string> env : cases) {
        env.push_back("XDG_STATE_HOME=" + state);
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        auto r = headless::run_program(GLYPHED_BIN, {}, "", 60, env);
        EXPECT_EQ(r.status, 1) << env[0] << " " << env[1];
        EXPECT_EQ(r.err.rfind("glyphed: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
