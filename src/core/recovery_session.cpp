#include "core/recovery_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/library_ops.h"
#include "core/recovery.h"
#include "render/background.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/atomic_file.h"
#include "platform/checked_open.h"
#include "platform/host.h"
#include "platform/signals.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "texts/texts.h"
#include "ui/dialog.h"
#include "ui/panel.h"
#include "ui/text.h"

namespace {
using clock_type = std::chrono::steady_clock;

// A quit signal's request, until the main loop brings up the exit question.
bool quit_waiting = false;

struct Session {
    std::string dir;
    std::string file;  // NAME.rec
    std::string lock;  // NAME.lock
    int lock_fd = -1;
    bool start_failed = false;  // a folder was asked for, and no file can be kept there
    bool warned = false;
    bool told = false;  // the editor has shown that no file can be kept
    // The bytes of the last successful write, or of the start-up state; recovery_tick compares
    // against them to find a change.
    std::vector<uint8_t> written;
    // The last attempt, failed ones included.
    clock_type::time_point last_write{};
    clock_type::time_point last_check{};
} session;

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Swaps the four characters of ".rec" for ".lock", so rec must end in ".rec".
std::string lock_of(const std::string& rec) { return rec.substr(0, rec.size() - 4) + ".lock"; }

bool make_dirs(const std::string& dir) {
    std::string at;
    for (size_t i = 0; i <= dir.size(); ++i) {
        // Stops at each slash after the first character and at the end: "/a/b" makes "/a", then
        // "/a/b".
        if (i == dir.size() || (dir[i] == '/' && i > 0)) {
            at = dir.substr(0, i);
            if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the result is checked to
    // be a folder.
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lock of another run's file, taken when that run is gone; -1 while it
// lives (or the lock cannot be had).
int claim(const std::string& rec) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which would otherwise hold
    // the lock beyond this run.
    int fd = ::open(lock_of(rec).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void let_go(const std::string& rec, int fd, bool remove_lock) {
    // The name goes while the lock is still held, and closing the descriptor then releases it.
    if (remove_lock) ::unlink(lock_of(rec).c_str());
    ::close(fd);
}

// The start-up contour off the screen, before the recovered one comes.
void erase_shown() {
    mouse_hide();
    draw_cursor_mark(contours.cur_x, contours.cur_y, 0);
    draw_contour(MODE_ERASE, 0, contours.work_len);
    mouse_show();
}

// The recovered state on the screen: background, thumbnails, the work
// contour with its active point.
void redraw_restored() {
    mouse_hide();
    draw_frame_box(1, 1, 511, 438, 0, 0, 0);
    draw_background(1, 256, 256);
    draw_library_thumbnails(1);
    draw_side_panel();
    if (contours.work_len > 0) {
        take_undo_copy();
        if (contours.work_len > 3) draw_contour(COLOUR_TRACED, 0, contours.work_len);
        draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    }
    mouse_show();
    if (contours.work_len > 0) put_pointer_on_active_point();
}

// Offers one file of a dead run; true when it was restored.
bool offer(const std::string& rec) {
    std::vector<uint8_t> bytes;
    std::string reason;
    RecoverySnapshot snapshot;
    if (!read_file_checked(rec, recovery_file_max_size(), bytes, reason) ||
        !decode_recovery(bytes.data(), bytes.size(), snapshot, reason)) {
        // Never trusted: kept aside for a look, out of the next start's way.
        std::fprintf(stderr, "glyphed: %s: %s; set aside as .bad\n", rec.c_str(), reason.c_str());
        std::rename(rec.c_str(), (rec + ".bad").c_str());
        return false;
    }
    uint8_t answer = 0;
    mouse_hide();
    ask_yes_no(texts::ASK_RESTORE, answer, 23, 17);
    mouse_show();
    ::unlink(rec.c_str());
    // The file is already deleted here, whatever the answer. Anything but y or Y, including the
    // initial 0, counts as no.
    if (answer != 'y' && answer != 'Y') return false;
    // Erasing reads the contour still in the model, so it must come before apply_recovery replaces
    // it.
    erase_shown();
    apply_recovery(snapshot);
    redraw_restored();
    return true;
}

void write_state() {
    if (session.lock_fd < 0) return;
    std::vector<uint8_t> bytes = encode_recovery();
    std::string reason;
    if (write_file_atomic(session.file, bytes.data(), bytes.size(), reason)) {
        session.written = std::move(bytes);
        session.warned = false;
        session.told = false;
    } else if (!session.warned) {
        // Once until a write succeeds again, not once a second.
        std::fprintf(stderr, "glyphed: cannot write the recovery file %s: %s\n",
                     session.file.c_str(), reason.c_str());
        session.warned = true;
    }
    session.last_write = clock_type::now();
}
}  // namespace

std::string default_recovery_dir() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative or empty XDG_STATE_HOME is passed over in favour of HOME.
    if (state && *state == '/') return std::string(state) + "/glyphed";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/state/glyphed";
    return "";
}

bool recovery_start(const std::string& dir, std::string& reason) {
    session.start_failed = true;
    session.told = false;
    if (dir.empty() || !make_dirs(dir)) {
        reason = "cannot make the recovery folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    char name[96];
    std::snprintf(name, sizeof name, "/glyphed-%ld-%ld.rec", long(::getpid()),
                  long(std::time(nullptr)));
    session.dir = dir;
    session.file = dir + name;
    session.lock = lock_of(session.file);
    session.lock_fd = claim(session.file);
    if (session.lock_fd < 0) {
        reason = "cannot lock " + session.lock + ": " + std::strerror(errno);
        return false;
    }
    session.written.clear();
    session.last_write = clock_type::now() - std::chrono::seconds(2);
    session.start_failed = false;
    return true;
}

void recovery_tell_trouble() {
    if (session.told || !(session.start_failed || (recovery_active() && session.warned))) return;
    session.told = true;
    mouse_hide();
    error_box(texts::RECOVERY_WRITE_FAILED);
    mouse_show();
}

bool recovery_active() { return session.lock_fd >= 0; }

void recovery_offer_at_start() {
    recovery_tell_trouble();
    if (!recovery_active()) return;
    std::vector<std::string> found;
    if (DIR* d = ::opendir(session.dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (ends_with(n, ".rec") && n[0] != '.') found.push_back(session.dir + "/" + n);
        }
        ::closedir(d);
    }
    std::sort(found.begin(), found.end());
    for (const std::string& rec : found) {
        if (rec == session.file) continue;
        // Only the user's own files, never through a link: another user's
        // edits are not ours to restore (nor to delete or set aside).
        struct stat st;
        if (::lstat(rec.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        int fd = claim(rec);
        if (fd < 0) continue;  // a live run's file
        remove_stale_temporaries(rec);
        if (::lstat(rec.c_str(), &st) != 0) {
            let_go(rec, fd, true);
            continue;
        }
        const bool restored = offer(rec);
        let_go(rec, fd, true);
        if (restored) {
            // The restored edits are at once in this run's own file.
            write_state();
            return;
        }
    }
    // The start-up state holds nothing to recover: no file until a change.
    session.written = encode_recovery();
}

void recovery_tick() {
    if (!recovery_active()) return;
    const clock_type::time_point now = clock_type::now();
    // Encoding copies the whole glyph bitmap, so it is not done at each poll but at most ten times
    // a second.
    if (now - session.last_check < std::chrono::milliseconds(100)) return;
    session.last_check = now;
    // A change 0.3 seconds after a write waits for the first check past the full second; after a
    // longer pause it goes out at the next check.
    if (now - session.last_write < std::chrono::seconds(1)) return;
    std::vector<uint8_t> bytes = encode_recovery();
    if (bytes == session.written) return;
    write_state();
}

void recovery_write_now() { write_state(); }

// The state file goes before its lock, so no other editor can claim and offer it in between.
void recovery_end() {
    if (!recovery_active()) return;
    ::unlink(session.file.c_str());
    remove_stale_temporaries(session.file);
    ::unlink(session.lock.c_str());
    ::close(session.lock_fd);
    // Later ticks or recovery_write_now calls now do nothing and cannot bring the file back.
    session.lock_fd = -1;
}

void editor_poll() {
    const SignalNews news = take_signal_news();
    if (news.end_now || news.quit_requested) recovery_write_now();
    if (news.end_now) std::_Exit(128 + news.end_now);
    if (news.quit_requested) {
        Host* host = current_host();
        // A host without a question to bring up (headless) ends here.
        if (!host || !host->request_quit()) std::_Exit(128 + news.quit_requested);
        quit_waiting = true;
    }
    recovery_tick();
}

bool quit_request_waiting() { return quit_waiting; }

void quit_request_taken() { quit_waiting = false; }
