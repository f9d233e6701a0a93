/*
 * Shares numbered jobs between the calling thread and waiting helpers, one round at a time. Each
 * round is published under mutex_ with a new round_ number, then caller and helpers claim jobs
 * from one atomic counter. The caller waits out both jobs and joined helpers before that state is
 * reused, so calls to run must not overlap or nest.
 */
#include "image/crew.h"

#include <algorithm>
#include <system_error>

Crew::~Crew() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so a helper about to sleep cannot miss the wake-up.
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void Crew::take_jobs(const std::function<void(int)>& job, int jobs) {
    for (int k; (k = next_.fetch_add(1)) < jobs;) {
        std::exception_ptr failed;
        try {
            job(k);
        } catch (...) {
            failed = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // With 10 jobs and next_ at 6, a throw adds 4 for jobs 6 to 9; the 6 claimed count
        // themselves, making 10.
        if (failed && !failed_) {
            failed_ = failed;
            // The jobs not begun are dropped: counted as ended.
            finished_ += std::max(0, jobs - next_.exchange(jobs));
        }
        if (++finished_ >= jobs) done_.notify_all();
    }
}

void Crew::help() {
    // Starting from 0 lets a helper that begins after the notify still see the current round.
    long seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return closing_ || round_ != seen; });
        if (closing_) return;
        seen = round_;
        // A round already over (its caller gone on) is not joined.
        if (jobs_ == 0) continue;
        const std::function<void(int)>* job = job_;
        const int jobs = jobs_;
        // Raised under the lock that showed jobs_ nonzero, so run cannot return while the job
        // pointer is in use.
        ++active_;
        lock.unlock();
        take_jobs(*job, jobs);
        lock.lock();
        if (--active_ == 0) done_.notify_all();
    }
}

void Crew::run(int jobs, const std::function<void(int)>& job) {
    if (jobs <= 0) return;
    while (!refused_ && int(helpers_.size()) < std::min(jobs, wanted_) - 1) {
        try {
            helpers_.emplace_back(&Crew::help, this);
        } catch (const std::system_error&) {
            refused_ = true;  // fewer helpers: the others do the work
        }
    }
    if (helpers_.empty() || jobs == 1) {
        for (int k = 0; k < jobs; ++k) job(k);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        jobs_ = jobs;
        finished_ = 0;
        failed_ = nullptr;
        next_.store(0);
        ++round_;
    }
    wake_.notify_all();
    take_jobs(job, jobs);
    std::unique_lock<std::mutex> lock(mutex_);
    // Every job ended and every helper that joined the round gone again:
    // none touches this round's job or counter after this.
    done_.wait(lock, [&] { return finished_ >= jobs && active_ == 0; });
    jobs_ = 0;
    job_ = nullptr;
    if (failed_) std::rethrow_exception(failed_);
}

void in_bands(Crew* crew, int rows, int min_rows, const std::function<void(int, int)>& work) {
    // Rounding down keeps bands at min_rows or more: 100 rows by 30 on a crew of 4 give 0-33,
    // 33-66 and 66-100.
    const int bands = crew ? std::clamp(rows / std::max(1, min_rows), 1, crew->size()) : 1;
    if (bands == 1) {
        work(0, rows);
        return;
    }
    crew->run(bands,
              [&](int b) { work(int(long(rows) * b / bands), int(long(rows) * (b + 1) / bands)); });
}
