// The crew that shares a glyph's stages among threads: every job of every
// round run once, the rounds one after another on the same threads, a
// job's exception thrown to the caller with the crew still at work after.
#include "image/crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(Crew, EveryJobOfEveryRoundRunsOnce) {
    Crew crew(4);
    std::vector<std::atomic<int>> runs(64);
    for (int round = 0; round < 300; ++round) {
        const int jobs = 1 + round % 64;
        for (auto& r : runs) r.store(0);
        crew.run(jobs, [&](int k) { runs[size_t(k)].fetch_add(1); });
        int wrong = 0;
        for (int k = 0; k < 64; ++k) wrong += runs[size_t(k)].load() != (k < jobs ? 1 : 0);
        ASSERT_EQ(wrong, 0) << "round " << round;
    }
    // Bands cover the rows exactly once, whatever their number.
    for (int rows : {1, 7, 64, 1000}) {
        std::vector<int> seen(size_t(rows), 0);
        in_bands(&crew, rows, 3, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) ++seen[size_t(y)];
        });
        EXPECT_EQ(seen, std::vector<int>(size_t(rows), 1)) << rows << " rows";
    }
}

TEST(Crew, AJobsExceptionReachesTheCaller) {
    Crew crew(3);
    for (int round = 0; round < 20; ++round) {
        EXPECT_THROW(crew.run(12,
                              [&](int k) {
                                  if (k == 5) throw std::runtime_error("job 5");
                              }),
                     std::runtime_error);
        std::atomic<int> done{0};
        crew.run(12, [&](int) { done.fetch_add(1); });
        EXPECT_EQ(done.load(), 12);
    }
}

}  // namespace
