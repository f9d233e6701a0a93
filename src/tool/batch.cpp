// Forked workers with their output held in memory files: a worker's
// standard output and error are two memfds the tool made before the fork, so
// a worker never waits for the tool to read, and the tool copies them out in
// input order once every input before has been copied.
#include "tool/batch.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "tool/tool.h"

namespace {

struct Slot {
    int out = -1, err = -1;  // the worker's standard output and error
    bool done = false;
    int status = 0;  // the worker's exit status; 1 when it died
};

// Copies the whole of memory file fd to to.
void copy_out(int fd, FILE* to) {
    char buf[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        std::fwrite(buf, 1, size_t(n), to);
    }
}

}  // namespace

int batch_default_jobs() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

int run_batch_in_order(int count, int jobs, FILE* out, const std::function<int(int)>& job) {
    if (jobs < 1) jobs = 1;
    std::vector<Slot> slots(static_cast<size_t>(count));
    std::map<pid_t, int> running;
    int next_start = 0, next_print = 0;
    bool failed = false, empty = false;

    auto fail_here = [&](int i, const char* what) {
        tool_fail("cannot start a worker (%s: %s)", what, std::strerror(errno));
        slots[size_t(i)].done = true;
        slots[size_t(i)].status = 1;
    };
    // Inputs started but not yet printed hold two memory files each: a slow
    // input early in the list must not let the finished ones behind it use
    // up the descriptors.
    const int window = jobs < 32 ? 8 * jobs : 256;
    while (next_print < count) {
        while (next_start < count && int(running.size()) < jobs &&
               next_start - next_print < window) {
            const int i = next_start++;
            Slot& s = slots[size_t(i)];
            s.out = memfd_create("glyphed-out", MFD_CLOEXEC);
            s.err = memfd_create("glyphed-err", MFD_CLOEXEC);
            if (s.out < 0 || s.err < 0) {
                fail_here(i, "memfd_create");
                continue;
            }
            // Nothing buffered may reach the worker, which flushes at its end.
            std::fflush(out);
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid < 0) {
                fail_here(i, "fork");
                continue;
            }
            if (pid == 0) {
                dup2(s.out, STDOUT_FILENO);
                dup2(s.err, STDERR_FILENO);
                const int r = job(i);
                std::fflush(stdout);
                std::fflush(stderr);
                _exit(r == 0 || r == TOOL_EMPTY_RESULT ? r : 1);
            }
            running[pid] = i;
        }
        // Print what is ready, in order.
        while (next_print < count && slots[size_t(next_print)].done) {
            Slot& s = slots[size_t(next_print)];
            if (s.out >= 0) copy_out(s.out, out);
            if (s.err >= 0) copy_out(s.err, stderr);
            if (s.out >= 0) close(s.out);
            if (s.err >= 0) close(s.err);
            failed = failed || (s.status != 0 && s.status != TOOL_EMPTY_RESULT);
            empty = empty || s.status == TOOL_EMPTY_RESULT;
            ++next_print;
        }
        if (next_print >= count || running.empty()) continue;
        int ws = 0;
        const pid_t pid = waitpid(-1, &ws, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;  // no child left to wait for: cannot happen with running non-empty
        }
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        Slot& s = slots[size_t(it->second)];
        s.done = true;
        s.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 1;
        running.erase(it);
    }
    return failed || next_print < count ? 1 : empty ? TOOL_EMPTY_RESULT : 0;
}
