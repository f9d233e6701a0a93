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

// Rounded division by one divisor against the plain formula in 64 bits,
// including divisors beyond the table and numerators near the 32-bit limits;
// round_div_small as well for the divisors of the table.
TEST(SmallDivision, RoundingDivisorMatchesRoundedDivision) {
    constexpr int64_t LIMIT = std::numeric_limits<int32_t>::max();
    for (int32_t m : {1, 2, 3, 7, 255, 256, 257, 509, 510, 511, 600, 4096}) {
        const RoundingDivisor divide(m);
        auto check = [&](int64_t a) {
            if (a > LIMIT - m / 2 || a < -(LIMIT - m / 2)) return;
            const int64_t s = (a > 0) - (a < 0);
            const int64_t want = (a + s * (m / 2)) / m;
            ASSERT_EQ(divide(int32_t(a)), want) << a << " / " << m;
            if (m <= 510 && a < LIMIT - 255 && a > -(LIMIT - 255)) {
                ASSERT_EQ(round_div_small(int32_t(a), m), want) << a << " / " << m << " (small)";
            }
        };
        for (int64_t a = -4 * m; a <= 4 * m; ++a) check(a);
        for (int64_t q = 1; q <= LIMIT / m + 1; q = q * 3 + 1)
            for (int64_t e = -2; e <= 2; ++e) {
                check(q * m + m / 2 + e);
                check(-(q * m + m / 2 + e));
            }
        check(LIMIT - m / 2);
        check(-(LIMIT - m / 2));
    }
}

// The grid's rounded division on every numerator a cubic's tangent of grid
// points can give (a component times a chord times 256, the component no
// longer than the divisor), and on the last numerators below the bound.
TEST(SmallDivision, GridRoundDivMatchesRoundedDivisionOnEveryGridTangent) {
    auto want = [](int64_t a, int64_t l) {
        const int64_t s = (a > 0) - (a < 0);
        return (a + s * (l / 2)) / l;
    };
    for (int32_t l = 1; l <= 255; ++l) {
        for (int32_t chord = 0; chord <= 255; ++chord)
            for (int32_t j = -l; j <= l; ++j) {
                const int32_t a = j * chord * 256;
                if (grid_round_div(a, l) != want(a, l)) FAIL() << a << " / " << l;
            }
        for (int32_t a = l * 255 * 256 - 4 * l; a <= l * 255 * 256; ++a) {
            ASSERT_EQ(grid_round_div(a, l), want(a, l)) << a << " / " << l;
            ASSERT_EQ(grid_round_div(-a, l), want(-a, l)) << -a << " / " << l;
        }
    }
}

}  // namespace
