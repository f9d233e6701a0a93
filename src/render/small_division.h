// Truncating division by a small positive divisor without a divide
// instruction: the curve steps divide by Chebyshev lengths of at most 510
// (grid units times 2), four times per curve, and fitting draws thousands of
// curves.
//
// For a divisor m with L = ceil(log2 m), k = 31 + L and M = ceil(2^k / m),
// floor(n * M / 2^k) = floor(n / m) for every 0 <= n < 2^31: M * m - 2^k < m
// <= 2^L = 2^(k - 31), so the reciprocal's excess never reaches the next
// quotient. n * M stays below 2^64 since M <= 2^32.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace small_division_detail {
constexpr int MAX_DIVISOR = 510;
struct Reciprocal {
    uint64_t multiplier;
    int shift;
};
constexpr std::array<Reciprocal, MAX_DIVISOR + 1> make_reciprocals() {
    std::array<Reciprocal, MAX_DIVISOR + 1> r{};
    for (int m = 1; m <= MAX_DIVISOR; ++m) {
        int l = 0;
        while ((1 << l) < m) ++l;
        const int k = 31 + l;
        r[m] = {((uint64_t(1) << k) + uint64_t(m) - 1) / uint64_t(m), k};
    }
    return r;
}
inline constexpr auto reciprocals = make_reciprocals();

// (|a| + half) / m by its reciprocal, with a's sign; exact while
// |a| + half < 2^31.
inline int32_t rounded_quotient(int32_t a, int32_t half, uint64_t multiplier, int shift) {
    const int32_t negative = a >> 31;  // 0 or -1
    const uint64_t magnitude = uint64_t(uint32_t((a ^ negative) - negative)) + uint64_t(half);
    const int32_t q = int32_t((magnitude * multiplier) >> shift);
    return (q ^ negative) - negative;
}
}  // namespace small_division_detail

// n / m truncated toward zero, as the built-in division gives it, for
// m > 0.
inline int32_t divide_truncating(int32_t n, int32_t m) {
    using namespace small_division_detail;
    if (m < 1 || m > MAX_DIVISOR || n == std::numeric_limits<int32_t>::min()) return n / m;
    const Reciprocal& r = reciprocals[m];
    const uint64_t magnitude = uint64_t(n < 0 ? -n : n);
    const int32_t q = int32_t((magnitude * r.multiplier) >> r.shift);
    return n < 0 ? -q : q;
}

// Division rounded to the nearest integer, halves away from zero: what
// divide_truncating(a + sign(a) * (m / 2), m) gives, for 1 <= m <= 510 and
// |a| < 2^31 - 255 only (the caller checks the ranges once for several).
inline int32_t round_div_small(int32_t a, int32_t m) {
    using namespace small_division_detail;
    return rounded_quotient(a, m >> 1, reciprocals[m].multiplier, reciprocals[m].shift);
}

namespace small_division_detail {
// M = ceil(2^32 / l) for the Chebyshev lengths of grid points, l <= 255.
// With e = M l - 2^32 < l, floor(n M / 2^32) = floor(n / l + n e / (l 2^32))
// stays floor(n / l) while n e < 2^32, which holds for n < 2^32 / (l - 1).
constexpr int GRID_DIVISOR = 255;
constexpr std::array<uint64_t, GRID_DIVISOR + 1> make_grid_reciprocals() {
    std::array<uint64_t, GRID_DIVISOR + 1> r{};
    for (uint64_t l = 1; l <= GRID_DIVISOR; ++l) r[l] = ((uint64_t(1) << 32) + l - 1) / l;
    return r;
}
inline constexpr auto grid_reciprocals = make_grid_reciprocals();
}  // namespace small_division_detail

// round_div_small(a, l) for a tangent term of grid points: 1 <= l <= 255
// and |a| <= l * 255 * 256 (a component of at most l times a chord of at
// most 255, in 1/256 units). Then |a| + l / 2 < 2^32 / (l - 1), so one
// multiplication and a fixed shift give the quotient.
inline int32_t grid_round_div(int32_t a, int32_t l) {
    const int32_t negative = a >> 31;  // 0 or -1
    const uint64_t magnitude = uint64_t(uint32_t((a ^ negative) - negative)) + uint64_t(l >> 1);
    const int32_t q =
        int32_t((magnitude * small_division_detail::grid_reciprocals[size_t(l)]) >> 32);
    return (q ^ negative) - negative;
}

// Division rounded to the nearest integer, halves away from zero, by one
// divisor m > 0 many times: what divide_truncating(a + sign(a) * (m / 2), m)
// gives. Set up once per divisor; for 1 <= m <= 510 each division is a
// multiply and a shift.
class RoundingDivisor {
  public:
    explicit RoundingDivisor(int32_t m) : m_(m) {
        using namespace small_division_detail;
        if (m >= 1 && m <= MAX_DIVISOR) {
            multiplier_ = reciprocals[m].multiplier;
            shift_ = reciprocals[m].shift;
        }
    }
    int32_t operator()(int32_t a) const {
        // |a| + m / 2 stays below 2^31 for every |a| below 2^31 - 255,
        // where the reciprocal is exact.
        constexpr int32_t SMALL = std::numeric_limits<int32_t>::max() - 255;
        if (multiplier_ == 0 || a > SMALL || a < -SMALL) {
            const int32_t s = (a > 0) - (a < 0);
            return divide_truncating(a + s * (m_ >> 1), m_);
        }
        return small_division_detail::rounded_quotient(a, m_ >> 1, multiplier_, shift_);
    }

  private:
    int32_t m_;
    uint64_t multiplier_ = 0;
    int shift_ = 0;
};
