// The reciprocal division of the curve steps against the built-in division:
// every divisor it takes, the numerators around zero and around multiples of
// the divisor up to the largest magnitudes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "render/small_division.h"

namespace {

TEST(SmallDivision, MatchesTruncatingDivision) {
    constexpr int64_t LIMIT = std::numeric_limits<int32_t>::max();
    for (int32_t m = 1; m <= 512; ++m) {
        auto check = [m](int64_t n) {
            if (n > LIMIT || n < -LIMIT) return;
            const int32_t v = int32_t(n);
            ASSERT_EQ(divide_truncating(v, m), v / m) << v << " / " << m;
        };
        for (int64_t n = -3 * m; n <= 3 * m; ++n) check(n);
        // Around multiples of m, from small quotients to the largest.
        for (int64_t q = 1; q <= LIMIT / m + 1; q = q * 3 + 1)
            for (int64_t e = -1; e <= 1; ++e) {
                check(q * m + e);
                check(-(q * m + e));
            }
        check(LIMIT);
        check(-LIMIT);
        check(std::numeric_limits<int32_t>::min());
    }
}

}  // namespace
