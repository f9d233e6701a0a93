// The window on a real X server without a window manager (Xvfb), driven by
// xdotool: fullscreen and back, the square aspect's window size, and a quiet
// start on a machine without a sound card.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

bool executable(const char* path) { return access(path, X_OK) == 0; }

// A child process with its standard error in a file.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& err_path, int out_fd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& entry : env) {
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    FILE* err = std::fopen(err_path.c_str(), "w");
    if (!err) _exit(126);
    dup2(fileno(err), 2);
    if (out_fd >= 0) dup2(out_fd, 3);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

class WindowOnXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!executable("/usr/bin/Xvfb") || !executable("/usr/bin/xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps.sh installs them)";
        dir_ = temp_.str();
        // Xvfb picks a free display and writes its number to our pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = start(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1366x768x24", "-nolisten", "tcp"},
            {}, dir_ + "/xvfb.err", fds[1]);
        close(fds[1]);
        char number[16] = {};
        ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        ASSERT_GT(n, 0) << headless::read_file(dir_ + "/xvfb.err");
        // Appended, not ":" + ...: GCC 12 gives a false -Wrestrict on that here.
        display_ = ":";
        display_ += std::to_string(std::atoi(number));
    }
    void TearDown() override {
        if (editor_ > 0) {
            kill(editor_, SIGKILL);
            waitpid(editor_, nullptr, 0);
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    void start_editor(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {GLYPHED_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        editor_ = start(argv,
                        {"DISPLAY=" + display_, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                         "SDL_AUDIODRIVER=", "XDG_RUNTIME_DIR=", "XDG_STATE_HOME=" + dir_,
                         // Sanitizer builds: what the libraries SDL loads and
                         // unloads leave cannot be told from leaks of ours.
                         "ASAN_OPTIONS=detect_leaks=0"},
                        dir_ + "/editor.err");
        window_ = xdotool({"search", "--sync", "--name", "^glyphed$"});
        window_ = window_.substr(0, window_.find('\n'));
        ASSERT_FALSE(window_.empty());
        xdotool({"mousemove", "700", "400"});
        xdotool({"windowfocus", "--sync", window_});
    }
    std::string xdotool(const std::vector<std::string>& args) {
        return headless::run_program("/usr/bin/xdotool", args, "", 30, {"DISPLAY=" + display_}).out;
    }
    // "WxH+X+Y" of the window once it has that geometry, or its last one.
    std::string geometry_becomes(const std::string& wanted) {
        std::string g;
        for (int i = 0; i < 100; ++i) {
            const std::string out = xdotool({"getwindowgeometry", "--shell", window_});
            auto value = [&](const char* name) {
                const size_t at = out.find(std::string(name) + "=");
                return at == std::string::npos
                           ? std::string()
                           : out.substr(at + std::strlen(name) + 1,
                                        out.find('\n', at) - at - std::strlen(name) - 1);
            };
            g = value("WIDTH") + "x" + value("HEIGHT") + "+" + value("X") + "+" + value("Y");
            if (g == wanted) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return g;
    }
    // Ends the editor as closing the window does; its status, or -1 when it
    // is still running after 20 s (it is then killed).
    int close_editor() {
        kill(editor_, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(editor_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) return -1;  // TearDown kills it
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        editor_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    test_support::TempDir temp_{"glyphed-xvfb"};
    std::string dir_, display_, window_;
    pid_t xvfb_ = 0, editor_ = 0;
};

TEST_F(WindowOnXvfb, FullscreenWithoutAWindowManagerCoversTheScreenAndComesBack) {
    start_editor({});
    EXPECT_EQ(geometry_becomes("640x480+363+144"), "640x480+363+144");
    xdotool({"key", "alt+Return"});
    EXPECT_EQ(geometry_becomes("1366x768+0+0"), "1366x768+0+0");
    xdotool({"key", "alt+Return"});
    EXPECT_EQ(geometry_becomes("640x480+363+144"), "640x480+363+144");
    // F11: the square aspect's window, one grid cell 2 x 2 pixels.
    xdotool({"key", "F11"});
    EXPECT_EQ(geometry_becomes("640x559+363+144"), "640x559+363+144");
    EXPECT_EQ(close_editor(), 0);
    // No sound card here, no Wayland, no XDG_RUNTIME_DIR: nothing is said.
    EXPECT_EQ(headless::read_file(dir_ + "/editor.err"), "");
}

TEST_F(WindowOnXvfb, TheSquareAspectAndTheScaleSetTheFirstWindowSize) {
    start_editor({"--aspect", "square", "--scale", "1"});
    EXPECT_EQ(geometry_becomes("640x559+363+104"), "640x559+363+104");
    EXPECT_EQ(close_editor(), 0);
}

}  // namespace
