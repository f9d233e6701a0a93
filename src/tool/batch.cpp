/*
 * Runs a batch of jobs through forked workers and folds their statuses into one. The callback
 * given to run_in_forked_workers passes on the two captured texts of an input and updates two
 * flags, and the exit status is read from those flags once the call returns.
 */
#include "tool/batch.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/forked_workers.h"
#include "tool/tool.h"

int batch_default_jobs() {
    // A process pinned to 2 of 16 cores gets 2 here, where sysconf would count 16.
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
    bool failed = false, empty = false;
    // Nothing buffered may reach a worker.
    std::fflush(out);
    const bool all =
        run_in_forked_workers(count, jobs, job, fresh_state,
                              [&](int, int status, const std::string& o, const std::string& e) {
                                  std::fwrite(o.data(), 1, o.size(), out);
                                  std::fwrite(e.data(), 1, e.size(), stderr);
                                  failed = failed || (status != 0 && status != TOOL_EMPTY_RESULT);
                                  empty = empty || status == TOOL_EMPTY_RESULT;
                              });
    if (!all) {
        tool_fail("cannot start a worker (%s)", std::strerror(errno));
        return 1;
    }
    // Failure outranks an empty result: one job of each gives 1.
    return failed ? 1 : empty ? TOOL_EMPTY_RESULT : 0;
}
