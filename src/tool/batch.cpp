// Long-lived forked workers with their output in memory files. Each worker
// writes its standard output and error into two memfds of its own; for every
// input it takes it notes where that input's output begins and ends in a
// table shared with the tool (an anonymous shared mapping), marks the input
// done and sends a byte on a pipe. The tool wakes on those bytes, copies the
// finished inputs out in input order and frees what it copied. A worker
// never waits for the tool, and forking once per worker instead of once per
// input spares every input a process's start and its page faults.
#include "tool/batch.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tool/tool.h"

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

struct Table {
    std::atomic<int> next;  // the first input no worker has taken
    Entry entries[1];       // count of them
};

struct Worker {
    int out = -1, err = -1;
};

size_t table_size(int count) { return sizeof(Table) + sizeof(Entry) * size_t(count); }

// Copies bytes [begin, end) of memory file fd to to, then frees them.
void copy_out(int fd, off_t begin, off_t end, FILE* to) {
    char buf[65536];
    for (off_t at = begin; at < end;) {
        const size_t want = size_t(end - at) < sizeof buf ? size_t(end - at) : sizeof buf;
        const ssize_t n = pread(fd, buf, want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::fwrite(buf, 1, size_t(n), to);
        at += n;
    }
    if (end > begin) fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, begin, end - begin);
}

off_t file_end(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_size : 0;
}

[[noreturn]] void work(Table* table, int count, int w, int notify,
                       const std::function<int(int)>& job,
                       const std::function<void()>& fresh_state) {
    bool first = true;
    for (;;) {
        const int i = table->next.fetch_add(1);
        if (i >= count) break;
        Entry& e = table->entries[i];
        e.worker = w;
        e.out_begin = lseek(STDOUT_FILENO, 0, SEEK_CUR);
        e.err_begin = lseek(STDERR_FILENO, 0, SEEK_CUR);
        e.state.store(RUNNING, std::memory_order_release);
        if (!first && fresh_state) fresh_state();
        first = false;
        const int r = job(i);
        std::fflush(stdout);
        std::fflush(stderr);
        e.status = r == 0 || r == TOOL_EMPTY_RESULT ? r : 1;
        e.out_end = lseek(STDOUT_FILENO, 0, SEEK_CUR);
        e.err_end = lseek(STDERR_FILENO, 0, SEEK_CUR);
        e.state.store(DONE, std::memory_order_release);
        const char byte = 1;
        // The tool rescans the table on any byte, so a full pipe loses nothing.
        (void)!write(notify, &byte, 1);
    }
    _exit(0);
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

int run_batch_in_order(int count, int jobs, FILE* out, const std::function<int(int)>& job,
                       const std::function<void()>& fresh_state) {
    if (count <= 0) return 0;
    if (jobs < 1) jobs = 1;
    if (jobs > count) jobs = count;
    void* map =
        mmap(nullptr, table_size(count), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return tool_fail("cannot start a worker (mmap: %s)", std::strerror(errno));
    Table* table = static_cast<Table*>(map);  // zero-filled: every entry WAITING
    std::vector<Worker> workers;
    bool failed = false, empty = false;
    int next_print = 0;

    // Prints the entries from next_print on that are done, in order. With
    // all_ended (no worker left), an entry a worker took but did not finish
    // counts as failed, with what its worker wrote for it.
    auto print_ready = [&](bool all_ended) {
        while (next_print < count) {
            Entry& e = table->entries[next_print];
            const int state = e.state.load(std::memory_order_acquire);
            if (state == DONE) {
                const Worker& w = workers[size_t(e.worker)];
                copy_out(w.out, e.out_begin, e.out_end, out);
                copy_out(w.err, e.err_begin, e.err_end, stderr);
            } else if (!all_ended || next_print >= table->next.load()) {
                break;
            } else {
                if (state == RUNNING) {
                    const Worker& w = workers[size_t(e.worker)];
                    copy_out(w.out, e.out_begin, file_end(w.out), out);
                    copy_out(w.err, e.err_begin, file_end(w.err), stderr);
                }
                e.status = 1;
            }
            failed = failed || (e.status != 0 && e.status != TOOL_EMPTY_RESULT);
            empty = empty || e.status == TOOL_EMPTY_RESULT;
            ++next_print;
        }
    };

    // Rounds of workers, each until all its workers have ended: should they
    // all die before the inputs run out, another round takes the rest.
    while (next_print < count) {
        int pipe_fds[2];
        if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
            tool_fail("cannot start a worker (pipe: %s)", std::strerror(errno));
            break;
        }
        fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
        std::vector<pid_t> pids;
        for (int w = 0; w < jobs; ++w) {
            Worker wk;
            wk.out = memfd_create("glyphed-out", MFD_CLOEXEC);
            wk.err = memfd_create("glyphed-err", MFD_CLOEXEC);
            if (wk.out < 0 || wk.err < 0) {
                tool_fail("cannot start a worker (memfd_create: %s)", std::strerror(errno));
                if (wk.out >= 0) close(wk.out);
                if (wk.err >= 0) close(wk.err);
                break;
            }
            workers.push_back(wk);
            // Nothing buffered may reach the worker, which flushes as it goes.
            std::fflush(out);
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid < 0) {
                tool_fail("cannot start a worker (fork: %s)", std::strerror(errno));
                break;
            }
            if (pid == 0) {
                close(pipe_fds[0]);
                dup2(wk.out, STDOUT_FILENO);
                dup2(wk.err, STDERR_FILENO);
                work(table, count, int(workers.size()) - 1, pipe_fds[1], job, fresh_state);
            }
            pids.push_back(pid);
        }
        close(pipe_fds[1]);
        // Until every worker of the round has closed its end of the pipe.
        char bytes[4096];
        for (;;) {
            const ssize_t n = pids.empty() ? 0 : read(pipe_fds[0], bytes, sizeof bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            print_ready(false);
        }
        close(pipe_fds[0]);
        for (const pid_t pid : pids)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        print_ready(true);
        if (pids.empty()) break;
    }
    for (const Worker& w : workers) {
        close(w.out);
        close(w.err);
    }
    munmap(map, table_size(count));
    return failed || next_print < count ? 1 : empty ? TOOL_EMPTY_RESULT : 0;
}
