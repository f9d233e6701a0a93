// The boundary distance map against the ring search, position by position,
// on bitmaps that change between syncs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "model/model.h"
#include "render/distance_map.h"
#include "render/raster.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

// Every position of the grid and nine beyond each edge.
int mismatches(const char* stage) {
    int bad = 0;
    for (int x = -9; x <= 264; ++x)
        for (int y = -9; y <= 264; ++y) {
            const int16_t want = edge_distance_ring(int16_t(x), int16_t(y));
            const int16_t got = distance_map_lookup(int16_t(x), int16_t(y));
            if (want != got && bad++ < 5)
                ADD_FAILURE() << stage << ": (" << x << "," << y << ") map " << got << ", search "
                              << want;
        }
    return bad;
}

TEST(DistanceMap, MatchesRingSearchThroughChanges) {
    reset_model();
    distance_map_sync();
    EXPECT_EQ(mismatches("empty"), 0);

    // Boundary cells at the corners and on the edges of the grid.
    const int edge_cells[][2] = {{0, 0},   {255, 0},  {0, 255},  {255, 255}, {0, 128},
                                 {128, 0}, {255, 77}, {77, 255}, {3, 250},   {251, 4}};
    for (const auto& c : edge_cells) glyph_cell(c[0], c[1]) = CELL_TRACED;
    EXPECT_TRUE(distance_map_sync());
    EXPECT_EQ(mismatches("edges"), 0);
    EXPECT_FALSE(distance_map_sync());

    // Values other than 5 are not boundary cells.
    glyph_cell(100, 100) = CELL_INK;
    glyph_cell(110, 100) = CELL_TRACED_BIT;
    glyph_cell(120, 100) = 7;
    EXPECT_FALSE(distance_map_sync());
    EXPECT_EQ(mismatches("other values"), 0);

    // A traced glyph: tracing clears and sets marks all over the bitmap.
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    ASSERT_NE(trace_outline(5), 0);
    EXPECT_TRUE(distance_map_sync());
    EXPECT_EQ(mismatches("busy glyph, outline 5"), 0);
    ASSERT_NE(trace_outline(13), 0);
    distance_map_sync();
    EXPECT_EQ(mismatches("busy glyph, outline 13"), 0);
    ASSERT_NE(trace_outline(0), 0);  // fewer marks than before
    distance_map_sync();
    EXPECT_EQ(mismatches("busy glyph, outline 0"), 0);

    // Sparse random boundary cells, then half of them taken away again.
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    std::memset(glyph.glyph_bitmap, 0, sizeof glyph.glyph_bitmap);
    for (int i = 0; i < 300; ++i) glyph.glyph_bitmap[(next() >> 8) & 0xFFFF] = CELL_TRACED;
    distance_map_sync();
    EXPECT_EQ(mismatches("random"), 0);
    for (int i = 0; i < GLYPH_CELLS; i += 2)
        if (glyph.glyph_bitmap[i] == CELL_TRACED) glyph.glyph_bitmap[i] = CELL_INK;
    EXPECT_TRUE(distance_map_sync());
    EXPECT_EQ(mismatches("random, thinned"), 0);

    std::memset(glyph.glyph_bitmap, 0, sizeof glyph.glyph_bitmap);
    EXPECT_TRUE(distance_map_sync());
    EXPECT_EQ(mismatches("cleared"), 0);
}

}  // namespace
