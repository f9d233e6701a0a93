// Tracing every outline of the glyph, then fitting the outlines on worker
// threads, each against the distance map of its own step.
#include "fit/outline_fits.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>

#include "fit/fit.h"
#include "render/distance_map.h"
#include "render/measure_cache.h"
#include "render/raster.h"
#include "trace/trace.h"

namespace {

void save_work_contour(FittedOutline& out);

// One outline of the scan: its contour and the boundary cells its step
// marked. An outline longer than the work contour holds has its points in
// whole instead.
struct Step {
    FittedOutline outline;
    std::vector<control_point> whole;
    std::vector<uint16_t> cells;
};

// Fits the outline of step s in place, in the step's copy of the scan's
// work contour buffer (its map synced by the caller).
void fit_step(Step& s) {
    if (!s.whole.empty()) {
        fit_outline_points(s.whole);
        return;
    }
    ContourView work{s.outline.buffer + CONTOUR_LEAD_IN, s.outline.len};
    fit_contour(work);
    s.outline.len = work.len;
}

void save_work_contour(FittedOutline& out) {
    out.len = contours.work_len;
    const uint8_t* from = contours.work_contour - CONTOUR_LEAD_IN;
    std::memcpy(out.buffer, from, sizeof out.buffer);
}

// The boundary cells the last step marked, as a sync right after it finds
// them: from the step's record, or, should it have run out of room, by
// comparing the bitmap with the cells of the steps before.
void save_step_cells(const std::vector<Step>& before, std::vector<uint16_t>& cells) {
    const uint8_t* bm = glyph.glyph_bitmap;
    constexpr int32_t ROOM = int32_t(sizeof mark_record.cells / sizeof mark_record.cells[0]);
    if (mark_record.count <= ROOM) {
        cells.reserve(size_t(mark_record.count));
        for (int32_t k = 0; k < mark_record.count; ++k) {
            const uint16_t cell = mark_record.cells[k];
            if (bm[cell] == CELL_TRACED) cells.push_back(cell);
        }
        return;
    }
    std::vector<bool> known(GLYPH_CELLS);
    for (const Step& s : before)
        for (uint16_t cell : s.cells) known[cell] = true;
    for (int cell = 0; cell < GLYPH_CELLS; ++cell)
        if (bm[cell] == CELL_TRACED && !known[size_t(cell)]) cells.push_back(uint16_t(cell));
}

// The fits of one glyph: outlines are taken in scan order, one at a time.
struct FitRun {
    std::vector<Step>* steps = nullptr;
    std::atomic<int> next{0};
    std::atomic<int> fitted{0};
};

// The cores this process may run on: more threads than these, spinning
// while they wait, would take the cores of those at work.
int usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Fits outlines of the run until none is left, on this thread's map.
void fit_steps(FitRun& run) {
    std::vector<Step>& steps = *run.steps;
    const int count = int(steps.size());
    int applied = 0;
    bool started = false;
    for (int k; (k = run.next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        if (!started) {
            distance_map_start_given();
            started = true;
        }
        for (; applied <= k; ++applied)
            distance_map_give_cells(steps[size_t(applied)].cells.data(),
                                    int(steps[size_t(applied)].cells.size()));
        fit_step(steps[size_t(k)]);
        run.fitted.fetch_add(1, std::memory_order_release);
    }
}

// The fitting's threads of one process: worker threads, started when first
// wanted and kept for later glyphs. Between runs a worker waits spinning for
// a while, so that the glyphs of a batch find it awake, then sleeps.
class FitPool {
  public:
    FitPool() : owner_(getpid()) {}
    pid_t owner() const { return owner_; }

    // Whether a glyph fitted with FIT_THREADS_AUTO is this process's first:
    // once asked, no longer.
    bool take_first_glyph() {
        const bool first = first_glyph_;
        first_glyph_ = false;
        return first;
    }

    // The most threads FIT_THREADS_AUTO takes here (0: as the cores allow).
    int thread_limit() const { return thread_limit_; }
    void set_thread_limit(int threads) { thread_limit_ = threads; }

    // Fits all of run's outlines with up to helpers workers beside the
    // calling thread.
    void run(FitRun& run, int helpers) {
        while (started_ < helpers && start_worker()) {}
        helpers = std::min(helpers, started_);
        current_.store(&run);
        wanted_.store(helpers);
        epoch_.fetch_add(1);
        if (sleeping_.load() > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            wake_.notify_all();
        }
        fit_steps(run);
        const int count = int(run.steps->size());
        while (run.fitted.load(std::memory_order_acquire) < count) pause();
        // No worker joins from now on, and every one that joined has left
        // the run before it goes away.
        wanted_.store(0);
        while (busy_.load() > 0) pause();
    }

  private:
    static void pause() { __builtin_ia32_pause(); }

    bool start_worker() {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return false;
        // Small stacks: an 8 MB one would be given a 2 MB huge page to clear.
        pthread_attr_setstacksize(&attr, size_t(1) << 20);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const bool ok = pthread_create(&thread, &attr, &FitPool::worker_main, this) == 0;
        pthread_attr_destroy(&attr);
        if (ok) ++started_;
        return ok;
    }

    static void* worker_main(void* self) {
        static_cast<FitPool*>(self)->work();
        return nullptr;
    }

    // Joins the current run if it still wants a worker.
    void join_run() {
        busy_.fetch_add(1);
        int w = wanted_.load();
        while (w > 0 && !wanted_.compare_exchange_weak(w, w - 1)) {}
        if (w > 0) fit_steps(*current_.load());
        busy_.fetch_sub(1);
    }

    void work() {
        unsigned seen = 0;
        for (;;) {
            // About half a millisecond of spinning, then sleep.
            for (int spin = 0; spin < 20000 && epoch_.load() == seen; ++spin) pause();
            if (epoch_.load() == seen) {
                std::unique_lock<std::mutex> lock(mutex_);
                sleeping_.fetch_add(1);
                wake_.wait(lock, [&] { return epoch_.load() != seen; });
                sleeping_.fetch_sub(1);
            }
            seen = epoch_.load();
            join_run();
        }
    }

    pid_t owner_;
    bool first_glyph_ = true;
    int thread_limit_ = 0;
    int started_ = 0;
    std::atomic<unsigned> epoch_{0};
    std::atomic<int> wanted_{0};  // workers still to join the current run
    std::atomic<int> busy_{0};    // workers in a run or about to look at one
    std::atomic<int> sleeping_{0};
    std::atomic<FitRun*> current_{nullptr};
    std::mutex mutex_;
    std::condition_variable wake_;
};

// The pool of this process. A forked child has none of its parent's
// threads: the parent's pool is left alone and the child starts its own,
// fitting its own first glyph on its own thread too.
FitPool* process_pool = nullptr;

FitPool& pool_of_this_process() {
    if (!process_pool || process_pool->owner() != getpid())
        process_pool = new FitPool;  // never freed: its detached workers use it
    return *process_pool;
}

}  // namespace

void fit_outline_points(std::vector<control_point>& points) {
    if (points.size() > LONG_FIT_POINTS) return;
    const int len = int(points.size()) * 3;
    std::vector<uint8_t> buffer(size_t(CONTOUR_LEAD_IN + len + CONTOUR_LEAD_IN));
    uint8_t* const c = buffer.data() + CONTOUR_LEAD_IN;
    std::memcpy(c, points.data(), size_t(len));
    ContourView work{c, int16_t(len), len};
    fit_contour(work);
    const control_point* fitted = reinterpret_cast<const control_point*>(c);
    points.assign(fitted, fitted + work.len / 3);
}

void load_fitted_outline(const FittedOutline& outline) {
    std::memcpy(contours.work_contour - CONTOUR_LEAD_IN, outline.buffer, sizeof outline.buffer);
    contours.work_len = outline.len;
}

namespace {
// The first helper from this many bytes of contour, one more for each
// further BYTES_PER_HELPER.
constexpr long FIRST_HELPER_BYTES = 250;
constexpr long BYTES_PER_HELPER = 250;
}  // namespace

void limit_fit_threads(int threads) { pool_of_this_process().set_thread_limit(threads); }

int fit_threads_for(long contour_bytes, int limit) {
    const long wanted = contour_bytes < FIRST_HELPER_BYTES
                            ? 1
                            : 2 + (contour_bytes - FIRST_HELPER_BYTES) / BYTES_PER_HELPER;
    return int(std::max(1L, std::min(wanted, long(limit))));
}

namespace {

// Traces with next_step, which leaves each outline in the work contour or,
// when longer than it holds, in the step's whole points, and false at the
// end; fits as trace_and_fit_outlines says.
template <class NextStep>
std::vector<Step> trace_and_fit_steps(bool fit, int threads, NextStep next_step) {
    if (threads == FIT_THREADS_AUTO) {
        // A process that fits one glyph does not start threads for it: in a
        // new process a thread costs about what it saves on a glyph (its
        // start, and its pages: map, cache and stack). From the second glyph
        // on they are started and kept.
        if (pool_of_this_process().take_first_glyph()) threads = 1;
        if (pool_of_this_process().thread_limit() == 1) threads = 1;
    }
    std::vector<Step> steps;
    // Without the shortcuts a fit measures against glyph_bitmap itself,
    // which holds every outline's marks once the scan is through: such fits
    // run in the plain order.
    const bool may_thread = fit && threads != 1 && fast_measure_enabled && !plot_observer;
    long bytes = 0;
    for (;;) {
        Step s;
        if (!next_step(s)) break;
        if (may_thread) save_step_cells(steps, s.cells);
        if (s.whole.empty()) {
            if (fit && !may_thread) fit_contour(contours);
            save_work_contour(s.outline);
            bytes += s.outline.len;
        } else {
            if (fit && !may_thread) fit_outline_points(s.whole);
            bytes += long(s.whole.size()) * 3;
        }
        steps.push_back(std::move(s));
    }
    if (may_thread) {
        if (threads == FIT_THREADS_AUTO) {
            threads = fit_threads_for(bytes, std::numeric_limits<int>::max());
            // The cores are looked up only for a glyph worth more than one.
            if (threads > 1) threads = std::min(threads, usable_cores());
            if (const int limit = pool_of_this_process().thread_limit(); limit > 0)
                threads = std::min(threads, limit);
        }
        FitRun run;
        run.steps = &steps;
        const int helpers = std::min(threads, int(steps.size())) - 1;
        if (helpers > 0)
            pool_of_this_process().run(run, helpers);
        else
            fit_steps(run);  // not worth a thread after all
        distance_map_end_given();
    }
    return steps;
}

}  // namespace

std::vector<FittedOutline> trace_and_fit_outlines(bool fit, int threads) {
    OutlineScan scan;
    scan.begin();
    std::vector<Step> steps =
        trace_and_fit_steps(fit, threads, [&scan](Step&) { return scan.next() != 0; });
    std::vector<FittedOutline> out;
    out.reserve(steps.size());
    for (Step& s : steps) out.push_back(s.outline);
    return out;
}

std::vector<std::vector<control_point>> trace_and_fit_whole_outlines(bool fit, int threads,
                                                                     int* left_out) {
    WholeOutlineScan scan;
    scan.begin();
    std::vector<control_point> points;
    std::vector<Step> steps = trace_and_fit_steps(fit, threads, [&](Step& s) {
        if (!scan.next(points)) return false;
        if (points.size() > size_t(MAX_CONTOUR_POINTS)) {
            s.whole = points;
        } else {
            std::memcpy(contours.work_contour, points.data(), points.size() * 3);
            contours.work_len = int16_t(points.size() * 3);
        }
        return true;
    });
    if (left_out) *left_out = scan.short_boundaries();
    std::vector<std::vector<control_point>> out;
    out.reserve(steps.size());
    for (Step& s : steps) {
        if (!s.whole.empty()) {
            out.push_back(std::move(s.whole));
            continue;
        }
        const control_point* p = reinterpret_cast<const control_point*>(s.outline.points());
        out.emplace_back(p, p + s.outline.len / 3);
    }
    return out;
}
