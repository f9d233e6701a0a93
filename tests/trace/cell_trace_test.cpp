// Tracing along the cells' edges on a grid of any size: boundaries closed
// through the cells' corners, outlines and holes running opposite ways,
// diagonal neighbours one piece, specks left out and counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trace/cell_trace.h"

namespace {

// rows of '#' (ink) and '.', grid of their length.
std::vector<uint8_t> cells_of(const std::vector<std::string>& rows) {
    std::vector<uint8_t> ink;
    for (const std::string& r : rows)
        for (char c : r) ink.push_back(c == '#');
    return ink;
}

TEST(CellTrace, BoundariesOfSmallShapes) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        long long min_cells;
        std::vector<long long> twice_areas;  // in order found
        int small_pieces, small_holes;
    } cases[] = {
        {"one cell", {"...", ".#.", "..."}, 1, {-2}, 0, 0},
        {"a cell on the grid's corner", {"#..", "...", "..."}, 1, {-2}, 0, 0},
        {"a ring and its hole", {"###", "#.#", "###"}, 1, {-18, 2}, 0, 0},
        {"diagonal neighbours are one piece", {"#..", ".#.", "..#"}, 1, {-6}, 0, 0},
        {"two pieces", {"#.#", "...", "#.#"}, 1, {-2, -2, -2, -2}, 0, 0},
        {"specks left out", {"#..", "...", ".##"}, 2, {-4}, 1, 0},
        {"a hole too small", {"###", "#.#", "###"}, 2, {-18}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int grid = int(c.rows.size());
        const CellTrace t = trace_cells(cells_of(c.rows), grid, c.min_cells);
        std::vector<long long> areas;
        for (const CellBoundary& b : t.boundaries) {
            areas.push_back(b.twice_area);
            // Closed, one cell edge a step, inside the grid's corners.
            for (size_t i = 0; i < b.corners.size(); ++i) {
                const CellCorner& p = b.corners[i];
                const CellCorner& q = b.corners[(i + 1) % b.corners.size()];
                EXPECT_EQ(std::abs(p.x - q.x) + std::abs(p.y - q.y), 1);
                EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x <= grid && p.y <= grid);
            }
        }
        EXPECT_EQ(areas, c.twice_areas);
        EXPECT_EQ(t.small_pieces, c.small_pieces);
        EXPECT_EQ(t.small_holes, c.small_holes);
    }
}

}  // namespace
