// A session with the whole glyph in the real window on an X server of its
// own (Xvfb), driven by xdotool as a user types: busy.dm opened at start-up,
// a point of its 12th contour edited, the walk away and back, Ctrl+Z and
// Ctrl+Y, the glyph saved into a new UFO and opened again from the file
// menu, the folder compiled; and keys that reach a busy editor together.
// What the editor holds is read from its recovery file, written at most
// once a second after a change: each step waits for the state it leads to,
// so a slow, loaded machine only makes it take longer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/recovery.h"
#include "fontfile/editor_lib.h"
#include "fontfile/glif_reader.h"
#include "model/model.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child in `workdir` with the environment changed as `env` says (an empty
// value unsets), its standard error in `err_path`; `out_fd` becomes its fd 3.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& workdir, const std::string& err_path, int out_fd = -1) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(workdir.c_str()) != 0) _exit(126);
    for (const std::string& entry : env) {
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0) _exit(126);
    dup2(null, 1);
    dup2(err, 2);
    if (out_fd >= 0) dup2(out_fd, 3);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Exit status as 0..255, 128 + signal, or -1 while it still runs at the deadline.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

std::vector<std::string> times(int n, const std::string& key) {
    return std::vector<std::string>(size_t(n), key);
}

class GlyphSessionInWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/deps.sh installs them)";
        dir_ = temp_.str();
        ASSERT_FALSE(dir_.empty());
        // Under load a server may be slow to take connections, or lose its
        // display number to another starting at once: one that takes none
        // within 3 s is replaced.
        for (int attempt = 0; attempt < 4 && !server_up(); ++attempt) start_server();
        ASSERT_TRUE(server_up()) << headless::read_file(dir_ + "/xvfb.err");
    }
    void TearDown() override {
        for (pid_t* pid : {&editor_, &xvfb_})
            if (*pid > 0) {
                kill(*pid, pid == &editor_ ? SIGKILL : SIGTERM);
                waitpid(*pid, nullptr, 0);
                *pid = 0;
            }
    }

    void start_server() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = 0;
        }
        int fds[2];
        if (pipe(fds) != 0) return;
        xvfb_ = start(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            {}, "/", dir_ + "/xvfb.err", fds[1]);
        close(fds[1]);
        char number[16] = {};
        const ssize_t n = read(fds[0], number, sizeof number - 1);
        close(fds[0]);
        display_.clear();
        if (n <= 0) return;
        display_ = ":";
        display_ += std::to_string(std::atoi(number));
        for (int i = 0; i < 30 && !server_up(); ++i) std::this_thread::sleep_for(100ms);
    }
    bool server_up() {
        return !display_.empty() &&
               headless::run_program("/usr/bin/xdotool", {"getdisplaygeometry"}, "", 10,
                                     {"DISPLAY=" + display_})
                       .status == 0;
    }
    headless::RunResult xdotool(const std::vector<std::string>& args) {
        return headless::run_program("/usr/bin/xdotool", args, "", 60, {"DISPLAY=" + display_});
    }
    // Keys as xdotool names them, one after the other.
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"key", "--delay", "30"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_EQ(xdotool(args).status, 0);
    }
    void type(const std::string& text) {
        ASSERT_EQ(xdotool({"type", "--delay", "30", text}).status, 0);
    }

    // The editor in a window in the test's folder, its recovery file under
    // XDG_STATE_HOME there, and the keyboard's focus on it.
    void start_editor(const std::vector<std::string>& args) {
        xdotool({"mousemove", "512", "384"});  // resting where the window opens
        std::vector<std::string> argv = {GLYPHED_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        editor_ = start(argv,
                        {"DISPLAY=" + display_, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                         "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=", "XDG_STATE_HOME=" + dir_,
                         // Sanitizer builds: what the X libraries hold at
                         // exit is no leak of ours.
                         "ASAN_OPTIONS=detect_leaks=0"},
                        dir_, dir_ + "/editor.err");
        const headless::RunResult r =
            xdotool({"search", "--sync", "--name", "^glyphed$", "windowfocus", "--sync", "%1"});
        ASSERT_EQ(r.status, 0) << r.err << headless::read_file(dir_ + "/editor.err");
    }

    // The editor's state once `done` holds for it; the last one read when
    // that does not happen within 60 s.
    std::optional<RecoverySnapshot> state_when(
        const std::function<bool(const RecoverySnapshot&)>& done) {
        std::optional<RecoverySnapshot> last;
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(dir_ + "/glyphed", ec)) {
                if (e.path().extension() != ".rec") continue;
                const std::string text = headless::read_file(e.path());
                RecoverySnapshot s;
                std::string why;
                if (decode_recovery(reinterpret_cast<const uint8_t*>(text.data()), text.size(), s,
                                    why))
                    last = s;
            }
            if (last && done(*last)) break;
            std::this_thread::sleep_for(100ms);
        }
        return last;
    }
    // At contour n of the glyph, walked to with Shift.
    std::optional<RecoverySnapshot> at_glyph_contour(int n) {
        return state_when([n](const RecoverySnapshot& s) {
            return s.contour_source == SRC_TRACED && s.traced_index == n;
        });
    }

    test_support::TempDir temp_{"glyphed-window-session"};
    std::string dir_, display_;
    pid_t xvfb_ = 0, editor_ = 0;
};

// The glyph's contours as the save put them into the glyph's lib.
glyph_contours saved_contours(const std::string& glif_path) {
    glif_glyph g;
    std::string reason;
    glyph_contours out;
    EXPECT_TRUE(read_glif(headless::read_file(glif_path), g, reason)) << reason;
    EXPECT_EQ(read_editor_lib(g.lib, GLYPH_MAX_CONTOURS, GLYPH_CONTOUR_POINTS, out, reason),
              editor_lib_state::ok)
        << reason;
    return out;
}

// Contours as the work contour's bytes: kind, x and y of each point.
std::vector<std::vector<uint8_t>> bytes_of(const glyph_contours& glyph) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& contour : glyph) {
        out.emplace_back();
        for (const control_point& p : contour)
            out.back().insert(out.back().end(), {p.kind, p.x, p.y});
    }
    return out;
}

TEST_F(GlyphSessionInWindow, EditWalkUndoRedoSaveOpenAgainCompile) {
    fs::copy_file(GLYPHED_SOURCE_DIR "/examples/busy.dm", dir_ + "/busy.dm");
    start_editor({"busy.dm"});
    if (HasFatalFailure()) return;

    // Shift with "+" from the first contour to the 12th, and Up there.
    keys(times(11, "shift+equal"));
    const auto before = at_glyph_contour(12);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->traced_index, 12);
    EXPECT_EQ(before->traced_count, 14);
    ASSERT_EQ(before->glyph.size(), 14u);
    keys({"Up"});
    const auto edited =
        state_when([&](const RecoverySnapshot& s) { return s.work != before->work; });
    ASSERT_TRUE(edited);
    ASSERT_EQ(edited->work.size(), before->work.size());
    std::vector<uint8_t> moved = before->work;
    --moved[size_t(before->cur_point) + 2];  // the active point, one row up
    ASSERT_EQ(edited->work, moved);

    // Away to the last contour and back with Shift and keypad "-": the edit
    // stayed in the glyph, the other contours as they were.
    keys(times(2, "shift+equal"));
    ASSERT_TRUE(at_glyph_contour(14));
    keys(times(2, "shift+KP_Subtract"));
    auto s = at_glyph_contour(12);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->work, edited->work);
    std::vector<std::vector<uint8_t>> expected = bytes_of(before->glyph);
    expected[11] = edited->work;
    EXPECT_EQ(bytes_of(s->glyph), expected);

    keys({"ctrl+z"});
    s = state_when([&](const RecoverySnapshot& r) { return r.work == before->work; });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->work, before->work) << "Ctrl+Z undoes the edit";
    EXPECT_EQ(s->traced_index, 12);
    keys({"ctrl+y"});
    s = state_when([&](const RecoverySnapshot& r) { return r.work == edited->work; });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->work, edited->work) << "Ctrl+Y redoes it";

    // The file menu's fourth item: the folder's name and the code, then
    // Enter for the box that says it is saved.
    keys({"alt+f", "Down", "Down", "Down", "Return"});
    type("new.ufo");
    keys({"Return"});
    type("U+4E00");
    keys({"Return", "Return"});
    // The fifth item, the menu opening at the item chosen last: "n" to the
    // question whether to save the library first, then the same answers.
    keys({"alt+f", "Down", "Return", "n"});
    type("new.ufo");
    keys({"Return"});
    type("U+4E00");
    keys({"Return"});
    s = state_when([](const RecoverySnapshot& r) {
        return r.contour_source == SRC_LIBRARY && r.traced_index == 1;
    });
    ASSERT_TRUE(s);
    ASSERT_EQ(s->traced_index, 1) << "opened again";
    EXPECT_EQ(bytes_of(s->glyph), expected) << "every contour as it was saved";
    keys({"q", "n"});
    const int status = wait_for(editor_, 60s);
    if (status >= 0) editor_ = 0;
    ASSERT_EQ(status, 0) << headless::read_file(dir_ + "/editor.err");
    EXPECT_EQ(bytes_of(saved_contours(dir_ + "/new.ufo/glyphs/uni4E_00.glif")), expected)
        << "the editor's contours in the glyph's lib";

    // Compiled: the font's glyph at U+4E00 has the 14 contours.
    if (headless::run_program("/usr/bin/which", {"fontmake"}).status != 0)
        GTEST_SKIP() << "fontmake is not installed";
    auto r = headless::run_program(GLYPHED_TOOL_BIN,
                                   {"font", dir_ + "/new.ufo", "-o", dir_ + "/new.otf"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = headless::run_program("/usr/bin/python3",
                              {"-c",
                               "import sys\nfrom fontTools.ttLib import TTFont\n"
                               "from fontTools.pens.recordingPen import RecordingPen\n"
                               "f = TTFont(sys.argv[1]); p = RecordingPen()\n"
                               "f.getGlyphSet()[f.getBestCmap()[0x4E00]].draw(p)\n"
                               "print(sum(1 for op, _ in p.value if op == 'moveTo'))\n",
                               dir_ + "/new.otf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "14\n");
}

// Keys typed while the editor is busy (here stopped) reach it together,
// Shift already let go: each still means what it meant when typed. Three
// Shift+"+" walk the glyph, "=" the library, and Shift+Up (an extended key,
// read in two halves) takes the active point eight rows up.
TEST_F(GlyphSessionInWindow, KeysTypedWhileTheEditorIsBusyKeepTheirShift) {
    fs::copy_file(GLYPHED_SOURCE_DIR "/examples/busy.dm", dir_ + "/busy.dm");
    start_editor({"busy.dm"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(kill(editor_, SIGSTOP), 0);
    keys({"shift+equal", "shift+equal", "shift+equal", "equal", "shift+Up"});
    ASSERT_EQ(kill(editor_, SIGCONT), 0);
    const auto s = state_when([](const RecoverySnapshot& r) {
        return r.contour_source == SRC_LIBRARY && r.lib_index == 2 && r.work.size() > 3 &&
               r.work.size() == r.loaded.size() && r.work[2] != r.loaded[2];
    });
    ASSERT_TRUE(s);
    EXPECT_EQ(s->traced_index, 4) << "the glyph's walk";
    EXPECT_EQ(s->lib_index, 2) << "the library's walk";
    EXPECT_EQ(s->contour_source, SRC_LIBRARY);
    ASSERT_EQ(s->work.size(), s->loaded.size());
    EXPECT_EQ(int(s->work[2]), s->loaded[2] - 8) << "the first point's row";
}

}  // namespace
