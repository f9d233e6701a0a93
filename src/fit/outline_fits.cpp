// Tracing every outline of the glyph, then fitting the outlines on worker
// threads, each against the distance map of its own step.
#include "fit/outline_fits.h"

#include <pthread.h>
#include <x86intrin.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "fit/fit.h"
#include "render/curve_walk.h"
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

void pause() { __builtin_ia32_pause(); }

// The fit of one long outline split over threads (fit_pass_part): its lead
// runs the passes and cuts each pass that has enough marked points into
// runs, one for itself (the first) and one for each helper that has joined
// and is free, which fits its run ahead on its own copy of the contour as
// the pass starts. The lead waits for the helpers only a while after its
// own run: a helper that has lost its core is not waited for, and the lead
// measures the visits of its run itself.
class SplitFit {
  public:
    static constexpr int MAX_HELPERS = 7;

    void lead(Step& s) {
        ContourView work{s.outline.buffer + CONTOUR_LEAD_IN, s.outline.len};
        mark_every_point(work);
        uint64_t seq = 0;
        uint64_t given[MAX_HELPERS] = {};  // the last pass each helper was given
        int cut[MAX_HELPERS + 1];          // where runs 1, 2, ... start
        int cut_runs = 0;
        bool splitting = true;
        int strikes = 0;  // split passes that did not pay
        for (;;) {
            const uint8_t* c = work.points;
            FitPass pass;
            // The helpers free for a run: through with the last one given.
            int free_helpers[MAX_HELPERS];
            int helpers = 0;
            const int joined = std::min(joined_.load(std::memory_order_acquire), MAX_HELPERS);
            for (int h = 0; splitting && h < joined; ++h)
                if (slot_[h].done.load(std::memory_order_acquire) == given[h])
                    free_helpers[helpers++] = h;
            // The marked points in pass order, and those of the contour's
            // first points, which the last run fits as well.
            int at[MAX_CONTOUR_POINTS];
            int marked = 0, head = 0;
            for (int p = 0; p < work.len; p += 3)
                if (c[p] & KIND_FIT_MARK) {
                    at[marked++] = p;
                    head += p < 3 * HEAD_POINTS;
                }
            // Runs of equal visits: the lead's own, and each helper's with
            // the marked point before its start (where the points before
            // have not changed yet) and, for the last, the head; the lead
            // one less for the visits it measures after the runs.
            int runs = std::min(helpers + 1, marked / MARKED_PER_RUN);
            const int share = runs > 1 ? (marked + head + runs - 1) / runs : 0;
            if (runs > 1 && share < MARKED_PER_RUN) runs = 1;
            if (runs <= 1) {
                cut_runs = 0;
                fit_pass_part(work, pass, -1, nullptr, 0);
                if (!pass.changed) break;
                continue;
            }
            // The runs keep their points from pass to pass (each helper
            // finds the costs of its run's segments in its cache) until the
            // number of runs changes.
            if (runs != cut_runs) {
                for (int r = 1; r < runs; ++r)
                    cut[r] = at[std::clamp(r * share - (r - 1) - 1, 1, marked - 1)];
                cut_runs = runs;
            }
            ++seq;
            uint64_t mask = 0;
            for (int r = 1; r < runs; ++r) {
                const int h = free_helpers[r - 1];
                Slot& slot = slot_[h];
                std::memcpy(slot.contour, s.outline.buffer, sizeof slot.contour);
                slot.len = work.len;
                // From the marked point before the run's start.
                const int* from = std::lower_bound(at, at + marked, cut[r]);
                slot.first = from > at ? from[-1] : 0;
                slot.end = r + 1 < runs ? cut[r + 1] : work.len;
                slot.head = r + 1 == runs ? std::min(3 * HEAD_POINTS, slot.first) : 0;
                slot.visits = share + 2;
                given[h] = seq;
                mask |= uint64_t(1) << h;
            }
            state_.store((seq << 8) | mask, std::memory_order_release);
            pass.follows = runs - 1;
            for (int r = 1; r < runs; ++r) pass.follow[r - 1] = cut[r];
            const uint64_t t0 = __rdtsc();
            fit_pass_part(work, pass, cut[1], nullptr, 0);
            const uint64_t t1 = __rdtsc();
            // The memos of the helpers through with their runs by then.
            const uint64_t give_up = t1 + (t1 - t0) / 2 + WAIT_CYCLES;
            const FitMemo* memos[MAX_HELPERS];
            int ready = 0;
            for (;;) {
                ready = 0;
                for (int r = 1; r < runs; ++r) {
                    const int h = free_helpers[r - 1];
                    if (slot_[h].done.load(std::memory_order_acquire) == seq)
                        memos[ready++] = &slot_[h].memo;
                }
                if (ready == runs - 1 || __rdtsc() > give_up) break;
                pause();
            }
            fit_pass_part(work, pass, -1, memos, ready);
            const uint64_t t2 = __rdtsc();
            for (int r = 1; r < runs; ++r) cut[r] = pass.follow[r - 1];
            // The pass on the lead alone would have taken about its own
            // run's time for each of its share of the marked points; a
            // contour whose visits cost too little for the hand-overs is
            // fitted on without helpers.
            const int own = int(std::lower_bound(at, at + marked, cut[1]) - at);
            if (ready < runs - 1 ||
                (own > 0 && double(t2 - t0) * own > SPLIT_GAIN_NEEDED * double(t1 - t0) * marked))
                if (++strikes >= STRIKES) {
                    // The helpers go on to other outlines.
                    splitting = false;
                    state_.store(FINISHED, std::memory_order_release);
                }
            if (!pass.changed) break;
        }
        if (work.len > 0) curve_walk::make_cyclic(work.points, work.len);
        s.outline.len = work.len;
        state_.store(FINISHED, std::memory_order_release);
    }

    // Fits runs of the lead's passes until it has finished.
    void help() {
        uint64_t seen = state_.load(std::memory_order_acquire);
        if (seen == FINISHED) return;
        const int index = joined_.fetch_add(1, std::memory_order_acq_rel);
        if (index >= MAX_HELPERS) return;
        Slot& slot = slot_[index];
        for (;;) {
            uint64_t now;
            while ((now = state_.load(std::memory_order_acquire)) == seen) pause();
            if (now == FINISHED) return;
            seen = now;
            if ((now >> index & 1) == 0) continue;
            slot.memo.reset(slot.visits);
            ContourView run{slot.contour + CONTOUR_LEAD_IN, slot.len};
            fit_pass_ahead(run, slot.head, slot.first, slot.end, slot.memo);
            slot.done.store(now >> 8, std::memory_order_release);
        }
    }

  private:
    static constexpr uint64_t FINISHED = ~uint64_t(0);
    // A pass is cut into runs of at least this many marked points.
    static constexpr int MARKED_PER_RUN = 3;
    // A split pass that takes more than this share of the lead's time alone
    // does not pay; after STRIKES of them the outline goes on without
    // helpers.
    static constexpr double SPLIT_GAIN_NEEDED = 0.85;
    static constexpr int STRIKES = 2;
    // The points of the pass's start that the last run fits first: those
    // its last window reads.
    static constexpr int HEAD_POINTS = FIT_WINDOW_POINTS / 2;
    // How long beyond half its own run's time the lead waits for the
    // helpers (about a microsecond).
    static constexpr uint64_t WAIT_CYCLES = 3000;

    // What the lead gives a helper for a pass, and what the helper keeps.
    // The lead writes a slot only while its helper is through with the
    // last pass it was given, and reads the memo only once it is through
    // with the current one.
    struct Slot {
        uint8_t contour[CONTOUR_BUFFER_SIZE];
        int16_t len = 0;
        int first = 0, end = 0, head = 0, visits = 0;
        FitMemo memo;
        std::atomic<uint64_t> done{0};  // the last pass it is through with
    };

    // The pass (times 256) and a bit for each helper it gives a run, or
    // FINISHED.
    std::atomic<uint64_t> state_{0};
    std::atomic<int> joined_{0};
    Slot slot_[MAX_HELPERS];
};

// What a thread does for one glyph: fit an outline, lead the split fit of
// one, or help it.
struct FitTask {
    int step;
    enum Role : uint8_t { FIT, LEAD, HELP } role;
};

// The fits of one glyph: the tasks are taken in order, one at a time;
// without a list of tasks, each outline in scan order.
struct FitRun {
    std::vector<Step>* steps = nullptr;
    std::vector<FitTask> tasks;
    // Each counter on a cache line of its own, away from what the tasks
    // read.
    alignas(64) std::atomic<int> next{0};
    alignas(64) std::atomic<int> fitted{0};
    std::unique_ptr<SplitFit> split;  // when tasks lead and help one
    int task_count() const { return tasks.empty() ? int(steps->size()) : int(tasks.size()); }
};

// The cores this process may run on: more threads than these, spinning
// while they wait, would take the cores of those at work.
int usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Does tasks of the run until none is left, on this thread's map.
void fit_steps(FitRun& run) {
    std::vector<Step>& steps = *run.steps;
    const int count = run.task_count();
    int applied = 0;
    bool started = false;
    for (int k; (k = run.next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        const FitTask task = run.tasks.empty() ? FitTask{k, FitTask::FIT} : run.tasks[size_t(k)];
        // The map only takes cells: a step before the map's comes from an
        // empty map again.
        if (!started || task.step < applied - 1) {
            distance_map_start_given();
            started = true;
            applied = 0;
        }
        for (; applied <= task.step; ++applied)
            distance_map_give_cells(steps[size_t(applied)].cells.data(),
                                    int(steps[size_t(applied)].cells.size()));
        Step& s = steps[size_t(task.step)];
        if (task.role == FitTask::LEAD)
            run.split->lead(s);
        else if (task.role == FitTask::HELP)
            run.split->help();
        else
            fit_step(s);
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
        const int count = run.task_count();
        while (run.fitted.load(std::memory_order_acquire) < count) pause();
        // No worker joins from now on, and every one that joined has left
        // the run before it goes away.
        wanted_.store(0);
        while (busy_.load() > 0) pause();
    }

  private:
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
// An outline is split from this many bytes, with a helper for each
// further SPLIT_BYTES_PER_HELPER, at most SPLIT_HELPERS_MAX.
constexpr long SPLIT_MIN_BYTES = 240;
constexpr long SPLIT_BYTES_PER_HELPER = 120;
constexpr long SPLIT_HELPERS_MAX = 3;
// Outlines of at most this many bytes (6 points) do not count towards the
// threads: a fit of so few points takes about a microsecond.
constexpr long TINY_OUTLINE_BYTES = 18;
constexpr double SPLIT_SHARE_FIXED = 0.5;
constexpr size_t STEPS_RESERVED = 32;
}  // namespace

void limit_fit_threads(int threads) { pool_of_this_process().set_thread_limit(threads); }

int fit_threads_for(long contour_bytes, int limit) {
    const long wanted = contour_bytes < FIRST_HELPER_BYTES
                            ? 1
                            : 2 + (contour_bytes - FIRST_HELPER_BYTES) / BYTES_PER_HELPER;
    return int(std::max(1L, std::min(wanted, long(limit))));
}

namespace {

// The helpers worth splitting an outline of bytes bytes over, at most
// limit.
int split_helpers_for(long bytes, int limit) {
    if (bytes < SPLIT_MIN_BYTES) return 0;
    return int(std::min<long>({limit, SPLIT_HELPERS_MAX, bytes / SPLIT_BYTES_PER_HELPER}));
}

// The tasks of a glyph's fits on threads: each outline in scan order, or
// first the largest split over some of the threads (its lead and helpers),
// when that finishes sooner. A split outline takes about SPLIT_SHARE_FIXED
// of its time and the rest shared among its threads; the other outlines
// run on the threads left beside it, and on all once it is done.
// total is the bytes of all count outlines, largest those of the largest
// that the work contour holds (outline k_largest). No tasks: every outline
// in scan order.
void plan_tasks(size_t count, long total, long largest, int k_largest, int threads,
                std::vector<FitTask>& tasks) {
    const long others = total - largest;
    // The time of each plan, in bytes of fitting: none split first.
    double best = std::max(double(largest), double(total) / threads);
    int helpers = 0;
    for (int h = 1; h <= split_helpers_for(largest, threads - 1); ++h) {
        const double split = largest * (SPLIT_SHARE_FIXED + (1 - SPLIT_SHARE_FIXED) / (h + 1));
        const int beside = threads - 1 - h;
        const double rest = beside > 0 ? double(others) / beside : split + double(others) / threads;
        const double time = std::max(split, rest);
        if (time < best) best = time, helpers = h;
    }
    if (helpers == 0) return;
    tasks.reserve(count + size_t(helpers));
    tasks.push_back({k_largest, FitTask::LEAD});
    for (int h = 0; h < helpers; ++h) tasks.push_back({k_largest, FitTask::HELP});
    for (size_t k = 0; k < count; ++k)
        if (int(k) != k_largest) tasks.push_back({int(k), FitTask::FIT});
}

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
    // Room for a CJK glyph's outlines up front: each step holds a 1 KB
    // contour buffer, which growing by doubling would copy again and again.
    std::vector<Step> steps;
    steps.reserve(STEPS_RESERVED);
    // Without the shortcuts a fit measures against glyph_bitmap itself,
    // which holds every outline's marks once the scan is through: such fits
    // run in the plain order.
    const bool may_thread = fit && threads != 1 && fast_measure_enabled && !plot_observer;
    // The outlines' bytes (of those longer than tiny ones, whose fits cost
    // less than a thread's map takes to follow their cells), and those of
    // the largest the work contour holds (outline k_largest).
    long bytes = 0, largest = 0;
    int k_largest = -1;
    long all_bytes = 0;  // the tiny ones' too, which the threads beside a split take
    for (;;) {
        Step s;
        if (!next_step(s)) break;
        if (may_thread) save_step_cells(steps, s.cells);
        if (s.whole.empty()) {
            if (fit && !may_thread) fit_contour(contours);
            save_work_contour(s.outline);
            if (s.outline.len > TINY_OUTLINE_BYTES) bytes += s.outline.len;
            all_bytes += s.outline.len;
            if (s.outline.len > largest) largest = s.outline.len, k_largest = int(steps.size());
        } else {
            if (fit && !may_thread) fit_outline_points(s.whole);
            bytes += long(s.whole.size()) * 3;
            all_bytes += long(s.whole.size()) * 3;
        }
        steps.push_back(std::move(s));
    }
    if (may_thread) {
        if (threads == FIT_THREADS_AUTO) {
            threads = fit_threads_for(bytes, std::numeric_limits<int>::max());
            // A long outline is worth threads of its own.
            threads =
                std::max(threads, 1 + split_helpers_for(largest, std::numeric_limits<int>::max()));
            // The cores are looked up only for a glyph worth more than one.
            if (threads > 1) threads = std::min(threads, usable_cores());
            if (const int limit = pool_of_this_process().thread_limit(); limit > 0)
                threads = std::min(threads, limit);
        }
        FitRun run;
        run.steps = &steps;
        plan_tasks(steps.size(), all_bytes, largest, k_largest, threads, run.tasks);
        if (!run.tasks.empty()) run.split = std::make_unique<SplitFit>();
        const int helpers = std::min(threads, run.task_count()) - 1;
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
