// A few threads kept for one piece of work (a picture's glyph): started
// once, then given jobs again and again, so that each stage that shares
// its rows or outlines pays a wake-up rather than a thread's start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class Crew {
  public:
    // threads counts the calling one: up to threads - 1 helpers, started as
    // the jobs first want them (fewer when the system refuses more).
    explicit Crew(int threads) : wanted_(threads < 1 ? 1 : threads) {}
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew();

    // The most threads at work, the calling one counted.
    int size() const { return wanted_; }

    // Runs job(0) .. job(jobs - 1), each once, on the helpers and the calling
    // thread; returns when all have ended. The first exception a job throws
    // is thrown here (the jobs not yet begun are dropped).
    void run(int jobs, const std::function<void(int)>& job);

  private:
    void help();
    void take_jobs(const std::function<void(int)>& job, int jobs);

    int wanted_;
    bool refused_ = false;  // the system would start no more helpers
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int jobs_ = 0;
    std::atomic<int> next_{0};
    int finished_ = 0;  // jobs ended (under mutex_)
    int active_ = 0;    // helpers at work on the round (under mutex_)
    long round_ = 0;
    bool closing_ = false;
    std::exception_ptr failed_;
};

// Runs work(begin, end) over the rows 0..rows - 1 cut into bands of whole
// rows (at least min_rows each), on the crew, or on the calling thread
// alone without one. Each row's results must be its own: they are then the
// same however the rows are shared.
void in_bands(Crew* crew, int rows, int min_rows, const std::function<void(int, int)>& work);
