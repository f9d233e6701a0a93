// Soak of the headless editor: many seeded random sessions, each run by the
// glyphed launcher in its own temporary folder holding good and bad image
// files, a definition file and a font folder, with --check-invariants: the
// launcher checks the state at every wait for input and after the main loop
// (core/invariants.h). After each run: the exit is a normal one (no crash,
// no sanitizer report, no hang, no broken invariant) and every font outline
// file the session wrote still reads back as one. The state dumps the
// sessions take mark how far a session left early got.
//
// The amount of events is GLYPHED_SOAK_EVENTS (default: 200,000 in a
// sanitizer build, 40,000 otherwise) delivered to the editor, split over the
// shards below and into sessions of SESSION_EVENTS so that an early q, or a
// mouse line while a prompt reads only the keyboard, ends only one session.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fontfile/font_reader.h"
#include "fontfile/font_store.h"
#include "platform/script.h"
#include "soak/soak_files.h"
#include "soak/soak_script.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long DEFAULT_EVENTS = 200000;
#else
constexpr long DEFAULT_EVENTS = 40000;
#endif
constexpr int SHARDS = 8;
constexpr int SESSION_EVENTS = 500;
constexpr int DUMP_EVERY = 8;
constexpr int RUN_SECONDS = 240;  // a session that takes longer is a hang
constexpr int MAX_RESUMES = 40;
constexpr uint64_t SEED = 20261222;

long env_long(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The parts one after another. Used instead of "text" + std::string, on
// which GCC 12 gives a false -Wrestrict once it is inlined here.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts) s += p;
    return s;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    bool timed_out = false;
    std::string out, err;
};

// Runs the launcher on the script in dir, with dir as the current folder.
RunResult run_editor(const fs::path& dir) {
    const std::string bin = GLYPHED_BIN;
    const std::string script = (dir / "session.script").string();
    const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    const std::string d = dir.string();
    // The launcher checks the state at every wait for input and after the main loop.
    std::vector<const char*> argv = {bin.c_str(), "--headless",   "--check-invariants",
                                     "--script",  script.c_str(), nullptr};
    // The sanitizers exit with codes of their own, apart from the editor's 1..3.
    static const char* env[] = {"ASAN_OPTIONS=exitcode=97:detect_leaks=1:abort_on_error=0",
                                "UBSAN_OPTIONS=halt_on_error=1:exitcode=98:print_stacktrace=1",
                                "SDL_AUDIODRIVER=dummy",
                                "SDL_VIDEODRIVER=dummy",
                                "LANG=C",
                                nullptr};
    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(d.c_str()) != 0) _exit(120);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0) _exit(121);
        dup2(o, 1);
        dup2(e, 2);
        execve(argv[0], const_cast<char* const*>(argv.data()), const_cast<char* const*>(env));
        _exit(122);
    }
    const auto start = std::chrono::steady_clock::now();
    int wstatus = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(RUN_SECONDS)) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            r.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_text(out);
    r.err = read_text(err);
    return r;
}

// How a run ended, and what it says about the editor.
struct Outcome {
    enum End { Exit, RanOut, Stuck, Fault } end = Fault;
    std::string problem;  // a fault: crash, sanitizer report, hang, bad exit
    int stuck_line = 0;   // 1-based script line the editor did not take
};

Outcome judge_run(const RunResult& r) {
    Outcome o;
    if (r.timed_out) {
        o.problem = "no exit within " + std::to_string(RUN_SECONDS) + " s (hang)";
    } else if (r.err.find("Sanitizer") != std::string::npos ||
               r.err.find("runtime error") != std::string::npos) {
        o.problem = "sanitizer report:\n" + r.err;
    } else if (r.status == 4) {
        o.problem = "invariant: " + r.err;
    } else if (r.status == 0) {
        o.end = Outcome::Exit;
    } else if (r.status == 3 &&
               (r.err.find("script ended while waiting for input") != std::string::npos ||
                r.err.find("script stuck at the end of the script") != std::string::npos)) {
        // All lines delivered; the editor waits for more (at the end, maybe
        // for the release of a button the session left held, with a key
        // still in the buffer).
        o.end = Outcome::RanOut;
    } else if (const size_t at = r.err.find("script stuck at line ");
               r.status == 3 && at != std::string::npos) {
        // A mouse line while a prompt reads only the keyboard, a key while a
        // band waits for its deciding click, a dump while a mouse line has
        // not been read: the script, not the editor, is at odds.
        o.end = Outcome::Stuck;
        o.stuck_line = std::atoi(r.err.c_str() + at + std::strlen("script stuck at line "));
    } else {
        o.problem =
            "exit status " + std::to_string(r.status) + "\nstdout: " + r.out + "\nstderr: " + r.err;
    }
    return o;
}

// Events the editor was given: all for a script that ran out, those before
// the line it did not take, and for a session left early by q or Alt+F4
// those before its last dump (a lower bound).
int delivered_events(const fs::path& dir, const soak::Session& s, const Outcome& o) {
    if (o.end == Outcome::Stuck) return soak::events_before(s, size_t(o.stuck_line - 1));
    if (o.end != Outcome::Exit) return s.events;
    int delivered = 0;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const std::string& l = s.lines[i];
        if (l.rfind("dump ", 0) == 0 && fs::exists(dir / l.substr(5)))
            delivered = soak::events_before(s, i);
    }
    return delivered;
}

// The state dumps a session wrote.
int count_dumps(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("state_", 0) == 0) ++n;
    return n;
}

// Every font outline file of the font folder reads back as one; beside them
// only the saves' lock files may lie (a temporary file or backup left over
// fails as a font file unless it is a whole one).
std::string check_font_files(const fs::path& dir) {
    const fs::path fonts = dir / soak::FONT_FOLDER;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fonts, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 13 && name.compare(name.size() - 13, 13, ".glyphed-lock") == 0) continue;
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!read_whole_file(e.path().string(), bytes, reason))
            return e.path().string() + ": " + reason;
        std::vector<font_character> chars;
        font_file_error error;
        if (!read_font_file(bytes.data(), bytes.size(), chars, error))
            return describe_font_error(e.path().string(), error);
    }
    return "";
}

struct ShardFigures {
    std::atomic<long> sessions{0}, runs{0}, events{0}, delivered{0}, dumps{0}, skipped{0},
        ran_out{0}, clean_exits{0}, left_stuck{0};
};

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, SessionsKeepTheInvariants) {
    const int shard = GetParam();
    const long total = env_long("GLYPHED_SOAK_EVENTS", DEFAULT_EVENTS);
    const long shard_events = (total + SHARDS - 1) / SHARDS;
    const uint64_t seed = uint64_t(env_long("GLYPHED_SOAK_SEED", long(SEED)));
    // Sessions go on until the delivered events reach the shard's share; a
    // session stuck early delivers only part of its events.
    const int max_sessions = int(3 * ((shard_events + SESSION_EVENTS - 1) / SESSION_EVENTS)) + 4;
    const int workers = int(env_long("GLYPHED_SOAK_WORKERS", 2));
    const int dump_every = int(env_long("GLYPHED_SOAK_DUMP_EVERY", DUMP_EVERY));

    const fs::path root = fs::temp_directory_path() / ("glyphed-soak-" + std::to_string(getpid()) +
                                                       "-" + std::to_string(shard));
    fs::remove_all(root);
    fs::create_directories(root);
    // Failed sessions are kept beside the test binary's working folder.
    const fs::path keep = fs::current_path() / "soak-failures";

    ShardFigures fig;
    std::mutex failure_lock;
    std::vector<std::string> failures;
    std::atomic<int> next{0};

    auto worker = [&](int w) {
        const fs::path dir = root / join({"w", std::to_string(w)});
        for (int i = next++; i < max_sessions && fig.delivered < shard_events; i = next++) {
            soak::Random rng(seed ^ (uint64_t(shard) << 32) ^ uint64_t(i) * 0x9E3779B97F4A7C15ull);
            soak::Session s;
            std::vector<std::string> names;
            RunResult r;
            Outcome o;
            // A line the editor does not take ends the run; it is dropped and
            // the session runs again from the start, so the rest of it is not lost.
            for (int attempt = 0;; ++attempt) {
                fs::remove_all(dir);
                fs::create_directories(dir);
                names = soak::write_session_files(dir);
                if (attempt == 0) s = soak::make_session(rng, SESSION_EVENTS, names, dump_every);
                const std::string text = soak::script_text(s);
                {
                    std::vector<ScriptEvent> events;
                    std::string error;
                    ASSERT_TRUE(parse_script(text, events, error)) << error;
                }
                std::ofstream(dir / "session.script", std::ios::binary) << text;
                r = run_editor(dir);
                fig.runs++;
                o = judge_run(r);
                if (o.end != Outcome::Stuck || attempt == MAX_RESUMES) break;
                if (const char* trace = std::getenv("GLYPHED_SOAK_STUCK_DIR")) {
                    // Every script that got stuck, named by the line, to look into by hand.
                    std::error_code ec;
                    fs::create_directories(trace, ec);
                    fs::copy(
                        dir / "session.script",
                        fs::path(trace) /
                            join({"s", std::to_string(shard), "-", std::to_string(i), "-",
                                  std::to_string(attempt), "-line", std::to_string(o.stuck_line)}),
                        fs::copy_options::overwrite_existing, ec);
                }
                fig.skipped += soak::remove_stuck_lines(s, size_t(o.stuck_line - 1));
            }
            std::string problem = o.problem;
            fig.dumps += count_dumps(dir);
            if (problem.empty()) problem = check_font_files(dir);
            fig.sessions++;
            fig.events += s.events;
            fig.delivered += delivered_events(dir, s, o);
            if (o.end == Outcome::Exit) fig.clean_exits++;
            if (o.end == Outcome::RanOut) fig.ran_out++;
            if (o.end == Outcome::Stuck) fig.left_stuck++;
            if (!problem.empty() || std::getenv("GLYPHED_SOAK_KEEP_ALL")) {
                const fs::path saved =
                    keep / ("shard" + std::to_string(shard) + "-session" + std::to_string(i));
                std::error_code ec;
                fs::create_directories(saved, ec);
                // The whole folder as the session left it, to run it again by hand:
                // cd there && glyphed --headless --script session.script
                fs::copy(dir, saved,
                         fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
                std::lock_guard<std::mutex> g(failure_lock);
                if (!problem.empty())
                    failures.push_back(join({"session ", std::to_string(i), " (kept in ",
                                             saved.string(), "): ", problem}));
            }
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back(worker, w);
    for (auto& t : threads) t.join();
    fs::remove_all(root);

    std::printf(
        "soak shard %d: %ld sessions in %ld runs, %ld events delivered of %ld generated, %ld state "
        "dumps "
        "taken; %ld lines the editor did not take skipped; %ld sessions ended by q or Alt+F4, "
        "%ld ran "
        "to the end of the script, %ld left stuck\n",
        shard, fig.sessions.load(), fig.runs.load(), fig.delivered.load(), fig.events.load(),
        fig.dumps.load(), fig.skipped.load(), fig.clean_exits.load(), fig.ran_out.load(),
        fig.left_stuck.load());
    EXPECT_GE(fig.delivered.load(), shard_events) << "the sessions delivered too few events";
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, ::testing::Range(0, SHARDS));

}  // namespace
