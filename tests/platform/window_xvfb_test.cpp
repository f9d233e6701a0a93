// The window on a real X server without a window manager (Xvfb), driven by
// xdotool: fullscreen and back, the square aspect's window size, a quiet
// start on a machine without a sound card, the pointer put on the active
// point at start, clicks however short, and clicks through the magnifier.
// What the editor made of the pointer is read from its recovery file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/recovery.h"
#include "model/model.h"
#include "platform/window_picture.h"
#include "render/raster.h"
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

    // The editor started with the pointer resting over where its window opens.
    void start_editor(const std::vector<std::string>& args) {
        xdotool({"mousemove", "700", "400"});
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
        xdotool({"windowfocus", "--sync", window_});
    }
    std::string xdotool(const std::vector<std::string>& args) {
        return headless::run_program("/usr/bin/xdotool", args, "", 30, {"DISPLAY=" + display_}).out;
    }
    // "WxH+X+Y" of the window now.
    std::string geometry() {
        const std::string out = xdotool({"getwindowgeometry", "--shell", window_});
        auto value = [&](const char* name) {
            const size_t at = out.find(std::string(name) + "=");
            return at == std::string::npos
                       ? std::string()
                       : out.substr(at + std::strlen(name) + 1,
                                    out.find('\n', at) - at - std::strlen(name) - 1);
        };
        return value("WIDTH") + "x" + value("HEIGHT") + "+" + value("X") + "+" + value("Y");
    }
    // The window's geometry once it is `wanted`, or its last one.
    std::string geometry_becomes(const std::string& wanted) {
        std::string g;
        for (int i = 0; i < 100; ++i) {
            g = geometry();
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

    // The editor's recovery file once `done` holds for it (it is written at
    // most once a second after a change); the last one read when that does
    // not happen within 20 s.
    std::optional<RecoverySnapshot> snapshot_when(
        const std::function<bool(const RecoverySnapshot&)>& done) {
        std::optional<RecoverySnapshot> last;
        for (int i = 0; i < 200; ++i) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(dir_ + "/glyphed", ec)) {
                if (e.path().extension() != ".rec") continue;
                const std::string text = headless::read_file(e.path());
                RecoverySnapshot s;
                std::string why;
                if (decode_recovery(reinterpret_cast<const uint8_t*>(text.data()), text.size(), s,
                                    why))
                    last = s;
            }
            if (last && done(*last)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return last;
    }
    static size_t points(const RecoverySnapshot& s) { return s.work.size() / 3; }
    // The window's size, as xdotool reports it.
    void window_size(int& w, int& h) {
        const std::string g = geometry();
        std::sscanf(g.c_str(), "%dx%d", &w, &h);
    }
    // A click of the left button at window pixel (x, y).
    void click_at(int x, int y) {
        xdotool(
            {"mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click", "1"});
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

// The start: the pointer, resting over the window, is put on the active
// point (the first one), which stays active: a click where it was put adds
// the new point behind the first.
TEST_F(WindowOnXvfb, ThePointerStartsOnTheActivePoint) {
    start_editor({"--scale", "1"});
    int16_t sx = 0, sy = 0;
    grid_to_screen(sx, sy, 64, 96);
    int wx = 0, wy = 0;
    surface_to_window(picture_rect(640, 480, 1, false), sx, sy, wx, wy);
    const std::string wanted = "x:" + std::to_string(363 + wx) + " y:" + std::to_string(144 + wy);
    std::string at;
    for (int i = 0; i < 100 && at.rfind(wanted, 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        at = xdotool({"getmouselocation"});
    }
    EXPECT_EQ(at.rfind(wanted, 0), 0u) << at;
    xdotool({"key", "Insert", "click", "1"});
    auto s = snapshot_when([](const RecoverySnapshot& r) { return points(r) == 9; });
    ASSERT_TRUE(s);
    ASSERT_EQ(points(*s), 9u);
    EXPECT_EQ(s->cur_point, 3);
    EXPECT_EQ(s->work[4], 64);
    EXPECT_EQ(s->work[5], 96);
}

// Twenty clicks of no length and twenty of 5 ms, each adding a point: all
// forty land.
TEST_F(WindowOnXvfb, EveryClickLandsHoweverShort) {
    start_editor({"--scale", "1"});
    xdotool({"key", "Insert"});
    xdotool({"mousemove", "--window", window_, "300", "300"});
    xdotool({"click", "--repeat", "20", "--delay", "40", "1"});
    auto s = snapshot_when([](const RecoverySnapshot& r) { return points(r) == 28; });
    ASSERT_TRUE(s);
    EXPECT_EQ(points(*s), 28u) << "zero-length clicks landed: " << points(*s) - 8 << " of 20";
    std::vector<std::string> held;
    for (int i = 0; i < 20; ++i)
        for (const char* a : {"mousedown", "1", "sleep", "0.005", "mouseup", "1", "sleep", "0.04"})
            held.push_back(a);
    xdotool(held);
    s = snapshot_when([](const RecoverySnapshot& r) { return points(r) == 48; });
    ASSERT_TRUE(s);
    EXPECT_EQ(points(*s), 48u) << "5 ms clicks landed: " << points(*s) - 28 << " of 20";
}

// Magnified 2, 4 and 8 times around the pointer (Ctrl with "=" and the
// wheel), moved with Ctrl and an arrow, and in a resized window: a click adds
// its point at the grid point of the surface pixel it shows, and a drag
// takes the active point there.
TEST_F(WindowOnXvfb, MagnifiedClicksLandOnTheGridPointUnderThePointer) {
    start_editor({});
    xdotool({"key", "Insert"});
    // The contour the editor starts with, and the points the clicks add.
    reset_model();
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i + 2 < contours.work_len; i += 3)
        expected.push_back({contours.work_contour[i + 1], contours.work_contour[i + 2]});

    WorkView view;
    int w = 0, h = 0;
    // Surface pixels of the view, its corners among them, clicked where the
    // window shows them.
    auto click_in_view = [&] {
        const PictureRect r = picture_rect(w, h, 0, false);
        const int xs[] = {view.x, view.x + view.w() / 3, view.x + view.w() - 1};
        const int ys[] = {view.y, view.y + view.h() / 2 + 1, view.y + view.h() - 1};
        for (int k = 0; k < 3; ++k) {
            int wx = 0, wy = 0;
            surface_to_window(r, view, xs[k], ys[2 - k], wx, wy);
            click_at(wx, wy);
            int16_t gx = 0, gy = 0;
            screen_to_grid(int16_t(xs[k]), int16_t(ys[2 - k]), gx, gy);
            expected.push_back({gx, gy});
        }
    };
    // Ctrl with "=" (or the wheel) at window pixel (x, y).
    auto zoom_in_at = [&](int x, int y, bool wheel) {
        xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
        xdotool({"keydown", "ctrl"});
        xdotool({wheel ? "click" : "key", wheel ? "4" : "equal"});
        xdotool({"keyup", "ctrl"});
        view = zoomed(picture_rect(w, h, 0, false), view, view.zoom * 2, x, y);
    };
    window_size(w, h);
    ASSERT_EQ(w, 640);
    zoom_in_at(100, 150, false);
    click_in_view();
    zoom_in_at(400, 300, true);
    click_in_view();
    zoom_in_at(250, 420, false);
    ASSERT_EQ(view.zoom, 8);
    click_in_view();
    xdotool({"key", "ctrl+Right"});
    view = panned(view, view.w() / 4, 0);
    click_in_view();
    // Moved first so that all of it is on the 1366 x 768 screen.
    xdotool({"windowmove", window_, "0", "0", "windowsize", window_, "1000", "700"});
    ASSERT_EQ(geometry_becomes("1000x700+0+0"), "1000x700+0+0");
    w = 1000;
    h = 700;
    click_in_view();
    xdotool({"key", "ctrl+0"});
    view = WorkView{};
    zoom_in_at(700, 500, true);
    click_in_view();
    // A drag of the active point (the one just added) with the right button
    // to a pixel of the view: it lands on that pixel's grid point. The drag
    // starts by putting the pointer on the point, and the view moves the
    // least that shows the point's pixel (here a row above the view: the
    // clicked pixel's grid row is drawn from the pixel above).
    {
        const PictureRect r = picture_rect(w, h, 0, false);
        int16_t ax = 0, ay = 0;
        grid_to_screen(ax, ay, int16_t(expected.back().first), int16_t(expected.back().second));
        view = showing(view, ax, ay);
        const int sx = view.x + view.w() / 5, sy = view.y + view.h() / 4;
        int wx = 0, wy = 0;
        surface_to_window(r, view, sx, sy, wx, wy);
        xdotool({"mousedown", "3", "sleep", "0.3", "mousemove", "--window", window_,
                 std::to_string(wx), std::to_string(wy), "sleep", "0.3", "mouseup", "3"});
        int16_t gx = 0, gy = 0;
        screen_to_grid(int16_t(sx), int16_t(sy), gx, gy);
        expected.back() = {gx, gy};
    }

    const std::pair<int, int> dragged = expected.back();
    auto s = snapshot_when([&](const RecoverySnapshot& r) {
        return points(r) == expected.size() && r.cur_x == dragged.first &&
               r.cur_y == dragged.second;
    });
    ASSERT_TRUE(s);
    std::vector<std::pair<int, int>> got;
    for (size_t i = 0; i + 2 < s->work.size(); i += 3)
        got.push_back({s->work[i + 1], s->work[i + 2]});
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

}  // namespace
