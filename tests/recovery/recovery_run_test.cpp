// The recovery files of whole runs: offered at start-up, restored or
// deleted, damaged ones set aside, a live run's file left alone; the window
// editor under Xvfb writing its file when it is hung up on, asked to end, or
// loses its display, and a kill at any moment leaving a usable file or none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/model.h"
#include "core/recovery.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

class RecoveryRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = tmp_.str();
        ASSERT_FALSE(dir_.empty());
        rec_ = dir_ + "/rec";
        ASSERT_EQ(mkdir(rec_.c_str(), 0700), 0);
    }
    headless::RunResult headless_run(const std::string& script) {
        return headless::run_script(script, {"--recovery-dir", rec_}, dir_, 60);
    }
    // A dead run's file holding a library of two slots and a moved point.
    std::string dead_run_file(const char* name = "glyphed-1-1.rec") {
        reset_model();
        library_slot(2)[0] = 1;
        library_slot(2)[1] = 0;
        library_slot(2)[2] = 33;
        library_slot(2)[3] = 44;
        library.lib_count = 2;
        contours.work_contour[2] = 101;  // the first point moved down
        contours.cur_y = 101;
        std::vector<uint8_t> bytes = encode_recovery();
        const std::string path = rec_ + "/" + name;
        headless::write_file(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    test_support::TempDir tmp_{"glyphed-recovery"};
    std::string dir_, rec_;
};

TEST_F(RecoveryRun, YesRestoresAndNoOrEscDeletes) {
    struct Case {
        const char* answer;
        bool restored;
    } cases[] = {{"y", true}, {"Y", true}, {"Enter", true}, {"n", false}, {"Esc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string file = dead_run_file();
        headless::RunResult r =
            headless_run(std::string("key ") + c.answer + "\ndump d.txt\nkey q\n" +
                         (c.restored ? "key n\n" : ""));
        ASSERT_EQ(r.status, 0) << r.err;
        auto d = headless::parse_dump(dir_ + "/d.txt");
        EXPECT_EQ(d.at("lib_count"), c.restored ? "2" : "1");
        EXPECT_EQ(d.at("lib_modified"), c.restored ? "1" : "0");
        EXPECT_EQ(d.at("cur_y"), c.restored ? "101" : "96");
        EXPECT_EQ(d.at("work").substr(0, 8), c.restored ? "3,64,101" : "3,64,96 ");
        // Offered once: gone either way, and this run's own file went at its end.
        EXPECT_EQ(names_in(rec_), std::vector<std::string>{}) << c.answer;
    }
}

TEST_F(RecoveryRun, DamagedFileIsSetAsideWithoutAQuestion) {
    const std::string file = dead_run_file();
    std::string bytes = headless::read_file(file);
    bytes[100] ^= 0x40;
    headless::write_file(file, bytes);
    headless::write_file(rec_ + "/glyphed-2-2.rec", "not a recovery file at all");
    headless::RunResult r = headless_run("dump d.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(headless::parse_dump(dir_ + "/d.txt").at("lib_count"), "1");
    EXPECT_EQ(names_in(rec_),
              (std::vector<std::string>{"glyphed-1-1.rec.bad", "glyphed-2-2.rec.bad"}));
    EXPECT_NE(r.err.find("checksum"), std::string::npos) << r.err;
}

TEST_F(RecoveryRun, LiveRunsOrOtherUsersFilesAreNeitherOfferedNorTouched) {
    enum Kind { Live, OtherUsers, Link };
    for (Kind kind : {Live, OtherUsers, Link}) {
        if (kind == OtherUsers && geteuid() != 0) continue;  // needs root to give a file away
        SCOPED_TRACE(kind);
        for (const std::string& n : names_in(rec_)) fs::remove(rec_ + "/" + n);
        std::string file = dead_run_file("glyphed-3-3.rec");
        const std::string before = headless::read_file(file);
        int fd = -1;
        if (kind == Live) {
            fd = open((rec_ + "/glyphed-3-3.lock").c_str(), O_RDWR | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
        } else if (kind == OtherUsers) {
            ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
        } else {
            // A link in the folder to one of our own files elsewhere.
            fs::rename(file, dir_ + "/elsewhere.rec");
            ASSERT_EQ(symlink((dir_ + "/elsewhere.rec").c_str(), file.c_str()), 0);
            file = dir_ + "/elsewhere.rec";
        }
        headless::RunResult r = headless_run("dump d.txt\nkey q\n");
        if (fd >= 0) close(fd);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(headless::parse_dump(dir_ + "/d.txt").at("lib_count"), "1");
        EXPECT_EQ(headless::read_file(file), before);
    }
}

TEST_F(RecoveryRun, AFolderWhereNoFileCanBeKeptIsSaidInTheEditor) {
    // A folder that cannot be made (a file stands where its parent would).
    headless::write_file(dir_ + "/plain", "");
    headless::RunResult r = headless::run_script("shot box.png\nkey Enter\ndump d.txt\nkey q\n",
                                                 {"--recovery-dir", dir_ + "/plain/rec"}, dir_, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no crash recovery"), std::string::npos) << r.err;
    EXPECT_NE(headless::parse_dump(dir_ + "/d.txt").at("bells"), "0");
    ASSERT_EQ(headless_run("shot plain.png\nkey q\n").status, 0);
    const std::vector<uint8_t> box = headless::read_shot(dir_ + "/box.png");
    ASSERT_FALSE(box.empty());
    EXPECT_TRUE(box != headless::read_shot(dir_ + "/plain.png")) << "no box at start-up";
}

TEST_F(RecoveryRun, HeadlessRunKeepsNoFileUnlessAskedTo) {
    headless::RunResult r =
        headless::run_program(GLYPHED_BIN, {"--headless", "--script", "/dev/null"}, dir_, 60,
                              {"XDG_STATE_HOME=" + dir_ + "/state", "HOME=" + dir_ + "/home"});
    EXPECT_FALSE(fs::exists(dir_ + "/state"));
    EXPECT_FALSE(fs::exists(dir_ + "/home"));
    (void)r;
}

// ---- the window editor under Xvfb ---------------------------------------------------

// An X server of its own on a free display number, gone with the object.
class Xvfb {
  public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "800x600x24", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[16] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n > 0) {
            display_ = ":";
            display_.append(buf, size_t(n - (buf[n - 1] == '\n')));
        }
    }
    ~Xvfb() { stop(); }
    void stop() {
        if (pid_ > 0) {
            // SIGTERM: the server removes its lock file and socket itself.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A program started in the background, with the environment given.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& workdir) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workdir.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Exit status as 0..255, 128 + signal, or -1 when still running at the deadline.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

int xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = start(argv, {"DISPLAY=" + display}, "/");
    return wait_for(pid, 20s);
}

class WindowRecovery : public RecoveryRun {
  protected:
    void SetUp() override {
        RecoveryRun::SetUp();
        if (system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "needs Xvfb and xdotool";
        // Under load a server may take a moment to take connections, or lose
        // its display number to another one starting at the same time: a
        // server that takes none within 3 s is replaced.
        bool up = false;
        for (int attempt = 0; attempt < 4 && !up; ++attempt) {
            x_ = std::make_unique<Xvfb>();
            for (int i = 0; i < 30 && !up && !x_->display().empty(); ++i) {
                up = xdotool(x_->display(), {"getdisplaygeometry"}) == 0;
                if (!up) std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_TRUE(up) << "no connection to Xvfb on " << x_->display();
    }
    void TearDown() override {
        if (editor_ > 0) {
            kill(editor_, SIGKILL);
            waitpid(editor_, nullptr, 0);
        }
        x_.reset();
    }
    // The editor in a window, its recovery folder under XDG_STATE_HOME.
    void start_editor() {
        editor_ =
            start({GLYPHED_BIN, "--no-mouse", "--scale", "1"},
                  {"DISPLAY=" + x_->display(), "XDG_STATE_HOME=" + dir_, "SDL_AUDIODRIVER=dummy",
                   // Under the sanitizers: what the X and D-Bus libraries still
                   // hold at exit is no leak of ours.
                   "ASAN_OPTIONS=detect_leaks=0"},
                  dir_);
        ASSERT_EQ(xdotool(x_->display(),
                          {"search", "--sync", "--name", "glyphed", "windowfocus", "--sync", "%1"}),
                  0);
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"key", "--delay", "30"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_EQ(xdotool(x_->display(), args), 0);
        std::this_thread::sleep_for(300ms);  // the editor takes them in
    }
    // Signals the editor while it runs; never a pid of 0 or -1, which would
    // reach the whole process group or every process.
    void signal_editor(int number) {
        if (editor_ > 0) kill(editor_, number);
    }
    // The editor's status once it ended (then TearDown has nothing to
    // kill), or -1 while it still runs at the deadline.
    int ended(std::chrono::milliseconds limit) {
        const int status = wait_for(editor_, limit);
        if (status >= 0) editor_ = -1;
        return status;
    }
    std::vector<std::string> recovery_files() const {
        std::vector<std::string> out;
        for (const std::string& n : names_in(dir_ + "/glyphed"))
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".rec") == 0) out.push_back(n);
        return out;
    }
    // Waits (up to 20 s) until the editor took keys: its file, written once
    // a second after a change, shows the active point moved from the start
    // (64, 96) and the same for 1.5 s. A busy X server may drop a key, so
    // the position is what the file shows, not what the keys would give.
    bool file_settled(int& x, int& y) {
        int seen_x = -1, seen_y = -1, same = 0;
        for (int i = 0; i < 200; ++i) {
            for (const std::string& n : recovery_files()) {
                const std::string text = headless::read_file(dir_ + "/glyphed/" + n);
                std::vector<uint8_t> bytes(text.begin(), text.end());
                RecoverySnapshot s;
                std::string why;
                if (!decode_recovery(bytes.data(), bytes.size(), s, why)) continue;
                if (s.cur_x == seen_x && s.cur_y == seen_y) {
                    ++same;
                } else {
                    seen_x = s.cur_x;
                    seen_y = s.cur_y;
                    same = 0;
                }
            }
            if (same >= 15 && (seen_x != 64 || seen_y != 96)) {
                x = seen_x;
                y = seen_y;
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // A headless run on the folder answering "y": the restored state.
    std::map<std::string, std::string> restored() {
        rec_ = dir_ + "/glyphed";
        headless::RunResult r = headless_run("key y\ndump d.txt\nkey q\nkey n\n");
        EXPECT_EQ(r.status, 0) << r.err;
        return headless::parse_dump(dir_ + "/d.txt");
    }
    std::unique_ptr<Xvfb> x_;
    pid_t editor_ = -1;
};

TEST_F(WindowRecovery, HangUpWritesTheFileAndEndsAtOnce) {
    start_editor();
    keys({"Down", "Down", "Down", "Right"});
    int x = 0, y = 0;
    ASSERT_TRUE(file_settled(x, y));
    signal_editor(SIGHUP);
    EXPECT_EQ(ended(10s), 128 + SIGHUP);
    ASSERT_EQ(recovery_files().size(), 1u);
    auto d = restored();
    std::string first = "3,";  // the first point, where the file had it
    first += std::to_string(x);
    first += ",";
    first += std::to_string(y);
    first += " ";
    EXPECT_EQ(d.at("work").rfind(first, 0), 0u) << d.at("work");
    EXPECT_EQ(d.at("lib_modified"), "1");
    EXPECT_TRUE(recovery_files().empty());
}

TEST_F(WindowRecovery, TerminateAsksFirstAndASecondOneEndsAtOnce) {
    start_editor();
    keys({"Down"});
    int x = 0, y = 0;
    ASSERT_TRUE(file_settled(x, y));
    signal_editor(SIGTERM);
    // The exit question is up (the point was not stored): the editor lives,
    // its file is written.
    EXPECT_EQ(ended(1s), -1);
    EXPECT_EQ(recovery_files().size(), 1u);
    signal_editor(SIGTERM);
    EXPECT_EQ(ended(10s), 128 + SIGTERM);
    EXPECT_EQ(restored().at("cur_y"), std::to_string(y));
}

TEST_F(WindowRecovery, TerminateWhileAMessageBoxIsOpenIsTakenWhenItCloses) {
    // No recovery folder can be made (a file stands in its place): the editor
    // starts with a box saying so, which waits for Enter.
    headless::write_file(dir_ + "/glyphed", "");
    start_editor();
    // The signal must come while the box is open: a slow (sanitized, loaded)
    // editor is given time to open it.
    std::this_thread::sleep_for(1s);
    signal_editor(SIGTERM);
    EXPECT_EQ(ended(1s), -1) << "the box is still open";
    // Enter closes it, and the quit is taken: at once, or by "n" at the exit
    // question (sent again should a busy X server drop it).
    keys({"Return"});
    int status = ended(2s);
    for (int i = 0; i < 3 && status < 0; ++i) {
        keys({"n"});
        status = ended(5s);
    }
    EXPECT_EQ(status, 0);
}

TEST_F(WindowRecovery, NormalEndLeavesNoFile) {
    start_editor();
    keys({"Down"});
    int x = 0, y = 0;
    ASSERT_TRUE(file_settled(x, y));
    // q and "n" at the exit question; sent again should a busy X server
    // have dropped them.
    int status = -1;
    for (int i = 0; i < 3 && status < 0; ++i) {
        keys({"q", "n"});
        status = ended(5s);
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(recovery_files().empty());
}

TEST_F(WindowRecovery, LostDisplayWritesTheFile) {
    start_editor();
    keys({"Down", "Down"});
    int x = 0, y = 0;
    ASSERT_TRUE(file_settled(x, y));
    x_->stop();
    EXPECT_EQ(ended(10s), 1);
    ASSERT_EQ(recovery_files().size(), 1u);
    EXPECT_EQ(restored().at("cur_y"), std::to_string(y));
}

// Killed at random moments while it writes its file once a second: what is
// left either restores or is set aside, and the next run never fails.
TEST_F(WindowRecovery, KillAtRandomMomentsLeavesAUsableFileOrNone) {
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        start_editor();
        for (int k = 0; k < 3; ++k) {
            keys({"Down"});
            std::this_thread::sleep_for(std::chrono::milliseconds(600 + rng() % 600));
        }
        signal_editor(SIGKILL);
        ended(10s);
        rec_ = dir_ + "/glyphed";
        headless::RunResult r = headless_run("key y\ndump d.txt\nkey q\nkey n\n");
        ASSERT_EQ(r.status, 0) << r.err;
        auto d = headless::parse_dump(dir_ + "/d.txt");
        // Restored: some of the moves are there; else "y" reached the
        // editor as an unknown key.
        const int y = std::stoi(d.at("cur_y"));
        EXPECT_TRUE(y >= 96 && y <= 99) << y;
        EXPECT_TRUE(recovery_files().empty());
    }
}

}  // namespace
