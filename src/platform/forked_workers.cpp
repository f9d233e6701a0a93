// The workers share a table with the caller (an anonymous shared mapping):
// for every input a worker takes it notes where that input's output begins
// and ends in its memory files and marks the input done; when that input is
// the one the caller waits for, it sends a byte on a pipe. The caller waits
// for an input some way ahead of the first it has not read out, so that it
// wakes once for many inputs rather than once for each; awake, it reads the
// finished inputs out in input order and frees what it read. A worker never
// waits for the caller.
#include "platform/forked_workers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

enum : int { WAITING = 0, RUNNING = 1, DONE = 2 };

// One input's entry in the shared table; offsets are into its worker's
// memory files.
struct Entry {
    std::atomic<int> state;
    int worker;
    int status;
    off_t out_begin, out_end, err_begin, err_end;
};
static_assert(std::atomic<int>::is_always_lock_free, "the table is shared between processes");

// The mapping holds the table's head, then count entries.
struct alignas(Entry) Table {
    std::atomic<int> next;     // the first input no worker has taken
    std::atomic<int> wake_at;  // the input whose end the caller waits for
    Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
};
static_assert(sizeof(Table) % alignof(Entry) == 0, "the entries follow the head aligned");

struct Worker {
    int out = -1, err = -1;
};

// How far ahead of the first input not yet read out the caller waits.
constexpr int WAKE_AHEAD = 31;

size_t table_size(int count) { return sizeof(Table) + sizeof(Entry) * size_t(count); }

// Bytes [begin, end) of memory file fd, which are then freed.
std::string take_bytes(int fd, off_t begin, off_t end) {
    std::string s;
    if (end <= begin) return s;
    s.resize(size_t(end - begin));
    for (size_t at = 0; at < s.size();) {
        const ssize_t n = pread(fd, s.data() + at, s.size() - at, begin + off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s.resize(at);
            break;
        }
        at += size_t(n);
    }
    fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, begin, end - begin);
    return s;
}

off_t file_end(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_size : 0;
}

[[noreturn]] void work(Table* table, int count, int w, int notify,
                       const std::function<int(int)>& job,
                       const std::function<void()>& fresh_state) {
    bool first = true;
    // An input's output begins where the previous one's ended.
    off_t out_at = lseek(STDOUT_FILENO, 0, SEEK_CUR), err_at = lseek(STDERR_FILENO, 0, SEEK_CUR);
    for (;;) {
        const int i = table->next.fetch_add(1);
        if (i >= count) break;
        Entry& e = table->entries()[i];
        e.worker = w;
        e.out_begin = out_at;
        e.err_begin = err_at;
        e.state.store(RUNNING, std::memory_order_release);
        if (!first && fresh_state) fresh_state();
        first = false;
        e.status = job(i);
        std::fflush(stdout);
        std::fflush(stderr);
        e.out_end = out_at = lseek(STDOUT_FILENO, 0, SEEK_CUR);
        e.err_end = err_at = lseek(STDERR_FILENO, 0, SEEK_CUR);
        // Both sides store, then load the other's word (sequentially
        // consistent): either the caller sees this input done or this worker
        // sees that the caller waits for it.
        e.state.store(DONE);
        if (table->wake_at.load() == i) {
            const char byte = 1;
            // The caller rescans the table on any byte, so a full pipe loses nothing.
            (void)!write(notify, &byte, 1);
        }
    }
    _exit(0);
}

}  // namespace

bool run_in_forked_workers(
    int count, int jobs, const std::function<int(int)>& job,
    const std::function<void()>& fresh_state,
    const std::function<void(int, int, const std::string&, const std::string&)>& ready) {
    if (count <= 0) return true;
    if (jobs < 1) jobs = 1;
    if (jobs > count) jobs = count;
    void* map =
        mmap(nullptr, table_size(count), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return false;
    Table* table = static_cast<Table*>(map);  // zero-filled: every entry WAITING
    std::vector<Worker> workers;
    int next_ready = 0;

    // Hands on the entries from next_ready on that are done, in order. With
    // all_ended (no worker left), an entry a worker took but did not finish
    // is handed on as died, with what its worker wrote for it.
    auto hand_on = [&](bool all_ended) {
        while (next_ready < count) {
            Entry& e = table->entries()[next_ready];
            const int state = e.state.load(std::memory_order_acquire);
            std::string out, err;
            int status = e.status;
            if (state == DONE) {
                const Worker& w = workers[size_t(e.worker)];
                out = take_bytes(w.out, e.out_begin, e.out_end);
                err = take_bytes(w.err, e.err_begin, e.err_end);
            } else if (!all_ended || next_ready >= table->next.load()) {
                break;
            } else {
                if (state == RUNNING) {
                    const Worker& w = workers[size_t(e.worker)];
                    out = take_bytes(w.out, e.out_begin, file_end(w.out));
                    err = take_bytes(w.err, e.err_begin, file_end(w.err));
                }
                status = WORKER_DIED;
            }
            ready(next_ready, status, out, err);
            ++next_ready;
        }
    };

    // Rounds of workers, each until all its workers have ended: should they
    // all die before the inputs run out, another round takes the rest.
    bool started_any = true;
    while (next_ready < count && started_any) {
        int pipe_fds[2];
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) break;
        fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
        std::vector<pid_t> pids;
        for (int w = 0; w < jobs; ++w) {
            Worker wk;
            wk.out = memfd_create("glyphed-out", MFD_CLOEXEC);
            wk.err = memfd_create("glyphed-err", MFD_CLOEXEC);
            if (wk.out < 0 || wk.err < 0) {
                if (wk.out >= 0) close(wk.out);
                if (wk.err >= 0) close(wk.err);
                break;
            }
            workers.push_back(wk);
            // Nothing buffered may reach the worker, which flushes as it goes.
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid < 0) break;
            if (pid == 0) {
                close(pipe_fds[0]);
                dup2(wk.out, STDOUT_FILENO);
                dup2(wk.err, STDERR_FILENO);
                work(table, count, int(workers.size()) - 1, pipe_fds[1], job, fresh_state);
            }
            pids.push_back(pid);
        }
        const int saved_errno = errno;
        close(pipe_fds[1]);
        // Until every worker of the round has closed its end of the pipe.
        char bytes[4096];
        for (;;) {
            hand_on(false);
            if (next_ready < count) {
                // Once every input is taken, or should the input ahead be done
                // already, the first not read out is waited for: its end lets
                // the caller go on (and what it does with an output is not
                // left to the end).
                int wait_for = table->next.load() >= count
                                   ? next_ready
                                   : std::min(next_ready + WAKE_AHEAD, count - 1);
                table->wake_at.store(wait_for);
                if (table->entries()[wait_for].state.load() == DONE) {
                    wait_for = next_ready;
                    table->wake_at.store(wait_for);
                    if (table->entries()[wait_for].state.load() == DONE) continue;
                }
            }
            const ssize_t n = pids.empty() ? 0 : read(pipe_fds[0], bytes, sizeof bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
        }
        close(pipe_fds[0]);
        for (const pid_t pid : pids)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        hand_on(true);
        started_any = !pids.empty();
        errno = saved_errno;
    }
    const int saved_errno = errno;
    for (const Worker& w : workers) {
        close(w.out);
        close(w.err);
    }
    munmap(map, table_size(count));
    errno = saved_errno;
    return next_ready >= count;
}
