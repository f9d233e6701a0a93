// The glyphed launcher as a program: options, script errors, the end of a
// script, and the example script.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

#include "glyphed_version.h"
#include "support/headless.h"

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
         {"--script", "--check-invariants", "--no-mouse", "--drive", "--scale"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(Launcher, ScriptFaultsStopBeforeAnythingRuns) {
    std::string dir = headless::make_temp_dir();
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
    headless::remove_tree(dir);
}

TEST(Launcher, AShotOrDumpThatCannotBeWrittenEndsTheRunSayingWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"dump /nonexistent/d.txt\n",
         "glyphed: line 2: cannot write dump /nonexistent/d.txt: No such file or directory\n"},
        {"dump /dev/full\n",
         "glyphed: line 2: cannot write dump /dev/full: No space left on device\n"},
        {"shot /nonexistent/s.png\n", "glyphed: line 2: cannot write /nonexistent/s.png"},
    };
    for (const auto& [line, message] : cases) {
        auto r = headless::run_script(std::string("key Down\n") + line + "key q\n");
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_EQ(r.err.rfind(message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Launcher, ExhaustedScriptEndsWithStatusThree) {
    auto r = headless::run_script("key Down\n", {"--no-mouse"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("script ended while waiting for input"), std::string::npos) << r.err;
}

TEST(Launcher, ExampleScriptWritesAShotAndADump) {
    std::string dir = headless::make_temp_dir();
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
    headless::remove_tree(dir);
}

}  // namespace

namespace {

TEST(Launcher, WindowRunEndsWhenTheWindowIsClosed) {
    // SIGTERM becomes a quit event, as closing the window does; the host
    // delivers it as Alt+F4 and the unchanged editor leaves at once, taking
    // its recovery file (kept out of the home folder) with it.
    const std::string state = headless::make_temp_dir();
    auto r = headless::run_program(
        GLYPHED_BIN, {"--scale", "1"}, "", 120,
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_STATE_HOME=" + state},
        {SIGTERM, 3000});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(state + "/glyphed"));
    headless::remove_tree(state);
}

TEST(Launcher, NoDisplaySaysSoInOneLineWithStatusOne) {
    auto r = headless::run_program(GLYPHED_BIN, {}, "", 60,
                                   {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
