// Key points on hand-made chains: the corners of blocks, straight stretches of
// two alternating codes, slope changes, and the guard on a foreign code.
#include <gtest/gtest.h>

#include <vector>

#include "trace/keypoints.h"

namespace {

using Codes = std::vector<int>;

Codes repeat(const Codes& part, int times) {
    Codes out;
    for (int t = 0; t < times; ++t)
        for (int c : part) out.push_back(c);
    return out;
}

Codes join(std::initializer_list<Codes> parts) {
    Codes out;
    for (const Codes& p : parts)
        for (int c : p) out.push_back(c);
    return out;
}

// The key-point array of a chain: entry 0 a copy of the first code, the codes,
// two zero entries.
std::vector<uint8_t> key_array(const Codes& codes) {
    std::vector<uint8_t> a(codes.size() + 3, 0);
    a[0] = static_cast<uint8_t>(codes[0]);
    for (size_t i = 0; i < codes.size(); ++i) a[i + 1] = static_cast<uint8_t>(codes[i]);
    return a;
}

std::vector<int> marked_entries(const std::vector<uint8_t>& a, size_t codes) {
    std::vector<int> out;
    for (size_t i = 1; i <= codes; ++i)
        if (a[i] & KEY_MARK) out.push_back(static_cast<int>(i));
    return out;
}

struct ChainCase {
    const char* name;
    Codes codes;
    std::vector<int> marks;
};

TEST(FindKeyPoints, MarksTheExpectedEntries) {
    const ChainCase cases[] = {
        {"4x4 block corners", {5, 5, 5, 7, 7, 7, 1, 1, 1, 3, 3, 3}, {3, 6, 9, 12}},
        {"square of nine",
         join({repeat({5}, 9), repeat({7}, 9), repeat({1}, 9), repeat({3}, 9)}),
         {9, 18, 27, 36}},
        {"alternating 6,7 is one segment",
         join({repeat({6, 7}, 8), repeat({1}, 8), repeat({3}, 8), repeat({4}, 8)}),
         {16, 24, 32, 40}},
        {"2:1 slope then corners",
         join({repeat({7, 7, 6}, 6), repeat({5}, 6), repeat({3}, 12), repeat({1}, 10)}),
         {18, 24, 36, 46}},
        {"3:1 to 2:1 gets no mark of its own",
         join({repeat({7, 7, 7, 6}, 4), repeat({7, 7, 6}, 4), repeat({1}, 20), repeat({3}, 10)}),
         {28, 48, 58}},
        {"one single run", repeat({3}, 15), {15}},
        // A count that adds to v instead of assigning it never ends on this one.
        {"runs of 8 and 1", {8, 8, 8, 1, 1, 8, 8, 8, 8, 1, 8, 8}, {}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> a = key_array(c.codes);
        find_key_points(a.data(), static_cast<int16_t>(c.codes.size() + 1));
        std::vector<int> marks = marked_entries(a, c.codes.size());
        if (!c.marks.empty()) {
            EXPECT_EQ(marks, c.marks);
        }
        // Whatever the chain: entry 0 and the last code are marked, the codes
        // themselves are untouched and the two entries past the end stay 0.
        EXPECT_EQ(a[0], c.codes[0] | KEY_MARK);
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.back(), static_cast<int>(c.codes.size()));
        for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(a[i + 1] & 0x7F, c.codes[i]);
        EXPECT_EQ(a[c.codes.size() + 1], 0);
        EXPECT_EQ(a[c.codes.size() + 2], 0);
    }
}

// A span holding a third code stops the span routines instead of looping.
TEST(SplitSpan, StopsOnAnEntryOfAThirdCode) {
    Codes codes = join({repeat({7}, 3), {6}, repeat({7}, 3), {6}, {2}, repeat({7}, 3), {6}});
    std::vector<uint8_t> a = key_array(codes);
    const int16_t n = static_cast<int16_t>(codes.size() + 1);
    find_key_points(a.data(), n);
    for (uint8_t& v : a) v &= 0x0F;
    split_span_by_ratio({a.data(), n}, 1, n);
    split_unmarked_span({a.data(), n}, 1, n);
    // Nothing at or behind the foreign entry (index 10) was marked.
    for (int i = 10; i < n; ++i) EXPECT_FALSE(a[i] & KEY_MARK) << i;
}

// The span routines read and mark only entries inside the span: every entry
// from its end on, and the first one, is left exactly as it was, and what
// follows the span changes nothing in it; also when the span holds runs of a
// foreign 0.
TEST(SplitSpan, DependsOnAndChangesOnlyTheSpan) {
    struct Case {
        const char* name;
        Codes codes;
        int16_t first, end;
    } cases[] = {
        {"2:1 stretch cut short", repeat({7, 7, 6}, 8), 1, 10},
        {"ratio change before the end", join({repeat({7, 7, 6}, 4), repeat({7, 6}, 6)}), 2, 20},
        {"single runs", join({repeat({5}, 6), repeat({6}, 6), repeat({5}, 6)}), 1, 12},
        {"runs of a foreign 0", repeat({0, 0, 0, 7}, 6), 0, 11},
        {"a foreign 0 up to the end", join({repeat({0, 7}, 5), repeat({0}, 8), {7}}), 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t n = static_cast<int16_t>(c.codes.size() + 1);
        // The span's entries, its end entry marked, followed by the rest of
        // the case's codes or by other codes.
        auto split = [&](int tail_code) {
            std::vector<uint8_t> a = key_array(Codes(c.codes.size(), 7));
            for (int k = 1; k < n; ++k) {
                const int code = k > c.end && tail_code >= 0 ? tail_code : c.codes[k - 1];
                a[k] = static_cast<uint8_t>(code | (k == c.end ? KEY_MARK : 0));
            }
            const std::vector<uint8_t> before = a;
            split_span_by_ratio({a.data(), n}, c.first, c.end);
            split_unmarked_span({a.data(), n}, c.first, c.end);
            for (size_t k = 0; k < a.size(); ++k) {
                if (int(k) <= c.first || int(k) >= c.end) {
                    EXPECT_EQ(a[k], before[k]) << k;
                }
            }
            return std::vector<uint8_t>(a.begin() + c.first + 1, a.begin() + c.end);
        };
        const std::vector<uint8_t> span = split(-1);
        for (int tail : {0, 5}) {
            SCOPED_TRACE(tail);
            EXPECT_EQ(split(tail), span);
        }
    }
}

// Products of run lengths wrap at 16 bits, and so does the absolute value of
// their difference (|-32768| stays negative): a span of runs c f, d h, c j,
// d t whose cross products only differ beyond 16 bits gets no mark.
TEST(SplitSpan, ComparesRunProductsIn16Bits) {
    struct Case {
        int f, h, j, t;
        int mark;  // the entry marked, 0 for none
    } cases[] = {
        {3, 1, 1, 1, 5},          // 3*1 against 1*1: a ratio change, marked
        {256, 256, 512, 256, 0},  // 65536 and 131072 both wrap to 0
        {256, 128, 256, 256, 0},  // 0 - (-32768) wraps to -32768, not > 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f << "," << c.h << "," << c.j << "," << c.t);
        Codes codes =
            join({repeat({7}, c.f), repeat({6}, c.h), repeat({7}, c.j), repeat({6}, c.t)});
        std::vector<uint8_t> a = key_array(codes);
        const int16_t n = static_cast<int16_t>(codes.size() + 1);
        split_span_by_ratio({a.data(), n}, 0, n);
        std::vector<int> expected;
        if (c.mark) expected.push_back(c.mark);
        EXPECT_EQ(marked_entries(a, codes.size()), expected);
    }
}

}  // namespace
