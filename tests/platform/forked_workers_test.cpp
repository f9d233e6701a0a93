// Inputs in forked workers: results in input order whatever the workers'
// pace, each input started from the state the workers were forked in, and a
// worker's death costs only the input it was on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/forked_workers.h"

namespace {

struct Got {
    int index, status;
    std::string out, err;
};

std::vector<Got> run(int count, int jobs, const std::function<int(int)>& job,
                     const std::function<void()>& fresh = {}) {
    std::vector<Got> got;
    EXPECT_TRUE(run_in_forked_workers(
        count, jobs, job, fresh, [&](int i, int s, const std::string& o, const std::string& e) {
            got.push_back({i, s, o, e});
        }));
    return got;
}

int counter = 0;

TEST(ForkedWorkers, OutputsComeInInputOrderFromEveryWorker) {
    for (int jobs : {1, 3, 16}) {
        SCOPED_TRACE(jobs);
        const std::vector<Got> got = run(40, jobs, [](int i) {
            // Early inputs finish last.
            if (i < 4) usleep(20000);
            std::printf("out %d\n", i);
            std::fprintf(stderr, "err %d\n", i);
            return i % 5;
        });
        ASSERT_EQ(got.size(), 40u);
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(got[size_t(i)].index, i);
            EXPECT_EQ(got[size_t(i)].status, i % 5);
            EXPECT_EQ(got[size_t(i)].out, "out " + std::to_string(i) + "\n");
            EXPECT_EQ(got[size_t(i)].err, "err " + std::to_string(i) + "\n");
        }
    }
}

TEST(ForkedWorkers, EveryInputStartsFromTheForkedState) {
    counter = 7;
    const auto job = [](int) { return ++counter; };
    for (const Got& g : run(12, 2, job, [] { counter = 7; })) EXPECT_EQ(g.status, 8);
    // Without putting the state back a worker's later inputs see its earlier ones.
    int highest = 0;
    for (const Got& g : run(12, 1, job)) highest = std::max(highest, g.status);
    EXPECT_EQ(highest, 7 + 12);
}

TEST(ForkedWorkers, ADeadWorkerCostsOnlyItsInput) {
    // 31 is the first input the caller waits for; 50 lies in a later stretch.
    const auto dies = [](int i) { return i == 3 || i == 31 || i == 50; };
    for (int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        const std::vector<Got> got = run(80, jobs, [&](int i) {
            std::printf("start %d\n", i);
            std::fflush(stdout);
            if (dies(i)) raise(SIGKILL);
            return 0;
        });
        ASSERT_EQ(got.size(), 80u);
        for (int i = 0; i < 80; ++i) {
            const bool died = dies(i);
            EXPECT_EQ(got[size_t(i)].status, died ? WORKER_DIED : 0) << i;
            EXPECT_EQ(got[size_t(i)].out, "start " + std::to_string(i) + "\n") << i;
        }
    }
}

TEST(ForkedWorkers, TheCallerSleepsWhileTheWorkersWork) {
    // The first input takes 0.3 s, the others end at once: the caller waits
    // for it without spinning.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const std::vector<Got> got = run(64, 4, [](int i) {
        if (i == 0) usleep(300000);
        return 0;
    });
    getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(got.size(), 64u);
    const auto us = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec +
               r.ru_stime.tv_usec;
    };
    EXPECT_LT(us(after) - us(before), 100000L);
}

}  // namespace
