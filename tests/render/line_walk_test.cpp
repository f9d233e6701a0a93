// measure_line_below against the plain sum of distance_map_lookup over the
// pixels rasterise() hands out: every direction and length up to 70 from
// starts at the map's corners, along its edges and inside, and long lines
// across the whole map, with rooms below, at and above the sum.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "render/distance_map.h"
#include "render/line_walk.h"

namespace {

using namespace distance_map_detail;

int32_t plain_sum(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    int32_t sum = 0;
    rasterise(x0, y0, x1, y1, [&sum](int16_t x, int16_t y) { sum += distance_map_lookup(x, y); });
    return sum;
}

// The map filled with values 1..100 that differ from place to place, so a
// pixel left out, taken twice or taken from a neighbour changes the sum; the
// tail past the map holds 255, which no sum may pick up. The map as the last
// sync left it comes back afterwards.
class LineWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_.assign(squared, squared + sizeof squared);
        uint32_t state = 12345;
        for (int i = 0; i < SPAN * STRIDE; ++i) {
            state = state * 1664525u + 1013904223u;
            squared[i] = uint8_t(1 + (state >> 24) % 100);
        }
        std::memset(squared + SPAN * STRIDE, 255, TAIL);
    }
    void TearDown() override { std::memcpy(squared, saved_.data(), saved_.size()); }

    // The sum with room unbounded, and under rooms around it: the exact sum
    // below room, otherwise at least room; always the sum of a first part
    // of the line, so never above the whole.
    static void expect_line(int x0, int y0, int x1, int y1) {
        const int16_t a = int16_t(x0), b = int16_t(y0), c = int16_t(x1), d = int16_t(y1);
        SCOPED_TRACE(::testing::Message()
                     << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")");
        const int32_t exact = plain_sum(a, b, c, d);
        ASSERT_EQ(measure_line(a, b, c, d), exact);
        for (const int32_t room : {exact + 1, exact, exact / 2 + 1, exact / 5 + 1, 1}) {
            const int32_t got = measure_line_below(a, b, c, d, room);
            if (exact < room)
                ASSERT_EQ(got, exact) << "room " << room;
            else
                ASSERT_GE(got, room);
            ASSERT_LE(got, exact) << "room " << room;
        }
    }

  private:
    std::vector<uint8_t> saved_;
};

// Every (dx, dy) with both differences up to 70: all octants, every length
// and every minor gain 0..n, including runs of 16 and more along either
// axis. From the map's corners and edges only some directions stay on it;
// the others take the path for ends off the map, which is checked as well.
TEST_F(LineWalk, EveryDirectionAndLengthFromCornersEdgesAndInside) {
    constexpr int LO = -PAD, HI = GRID_SIZE - 1 + PAD;
    const struct {
        int x, y;
    } starts[] = {
        {LO, LO},      {LO, HI},           {HI, LO},           {HI, HI},    // the map's corners
        {0, 0},        {0, 255},           {255, 0},           {255, 255},  // the grid's corners
        {LO + 1, 128}, {128, HI - 1},      {HI, 90},           {70, LO},    // near the edges
        {128, 128},    {HI - 70, LO + 70}, {LO + 70, HI - 70}, {LO + 35, LO + 35},  // inside
    };
    constexpr int REACH = 70;
    for (const auto& s : starts)
        for (int dx = -REACH; dx <= REACH; ++dx)
            for (int dy = -REACH; dy <= REACH; ++dy)
                ASSERT_NO_FATAL_FAILURE(expect_line(s.x, s.y, s.x + dx, s.y + dy));
}

// Lines between random places anywhere on the map (and a little past it),
// up to its whole width, some of them nearly straight along an axis.
TEST_F(LineWalk, LongLinesAcrossTheMap) {
    uint32_t state = 777;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % uint32_t(range));
    };
    constexpr int LO = -PAD - 2, RANGE = SPAN + 4;
    for (int k = 0; k < 20000; ++k) {
        const int x0 = LO + next(RANGE), y0 = LO + next(RANGE);
        int x1 = LO + next(RANGE), y1 = LO + next(RANGE);
        // Every other line close to an axis: long runs, few of them.
        if (k % 2 == 1) {
            if (k % 4 == 1)
                y1 = y0 + next(9) - 4;
            else
                x1 = x0 + next(9) - 4;
        }
        ASSERT_NO_FATAL_FAILURE(expect_line(x0, y0, x1, y1));
    }
}

}  // namespace
