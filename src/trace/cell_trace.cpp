// Edge following: each cell edge between ink and paper is a step with the
// ink on its left; each corner knows the steps that leave it. A boundary
// starts at the first corner (row by row) with a step left and follows the
// steps until it is back; where two steps leave a corner (ink meeting ink at
// that corner only), it takes the turn to the right, which keeps the two
// cells in one piece.
#include "trace/cell_trace.h"

#include <cstdlib>

namespace {

// Directions 0 right, 1 down, 2 left, 3 up (screen, y downward).
constexpr int DX[4] = {1, 0, -1, 0};
constexpr int DY[4] = {0, 1, 0, -1};

}  // namespace

CellTrace trace_cells(const std::vector<uint8_t>& ink, int grid, long long min_cells) {
    CellTrace out;
    const int side = grid + 1;
    // Bit d of steps[y * side + x]: a step in direction d leaves corner (x, y).
    std::vector<uint8_t> steps(size_t(side) * size_t(side), 0);
    auto is_ink = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < grid && y < grid &&
               ink[size_t(y) * size_t(grid) + size_t(x)];
    };
    auto leave = [&](int x, int y, int d) {
        steps[size_t(y) * size_t(side) + size_t(x)] |= uint8_t(1 << d);
    };
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x) {
            if (!is_ink(x, y)) continue;
            if (!is_ink(x, y - 1)) leave(x + 1, y, 2);      // top edge, leftwards
            if (!is_ink(x - 1, y)) leave(x, y, 1);          // left edge, downwards
            if (!is_ink(x, y + 1)) leave(x, y + 1, 0);      // bottom edge, rightwards
            if (!is_ink(x + 1, y)) leave(x + 1, y + 1, 3);  // right edge, upwards
        }
    for (int sy = 0; sy < side; ++sy)
        for (int sx = 0; sx < side; ++sx) {
            uint8_t& first = steps[size_t(sy) * size_t(side) + size_t(sx)];
            while (first != 0) {
                CellBoundary b;
                int x = sx, y = sy;
                int d = 0;
                while (!(first & (1 << d))) ++d;
                const int d0 = d;
                long long area = 0;
                for (;;) {
                    steps[size_t(y) * size_t(side) + size_t(x)] &= uint8_t(~(1 << d));
                    b.corners.push_back({x, y});
                    const int nx = x + DX[d], ny = y + DY[d];
                    area += (long long)x * ny - (long long)nx * y;
                    x = nx;
                    y = ny;
                    // Back at the start, its first step counts as there: the
                    // boundary closes when it would take that step again.
                    const bool start = x == sx && y == sy;
                    const uint8_t next = uint8_t(steps[size_t(y) * size_t(side) + size_t(x)] |
                                                 (start ? 1 << d0 : 0));
                    // Right turn first, then straight on, then left.
                    const int turns[3] = {(d + 1) & 3, d, (d + 3) & 3};
                    int chosen = -1;
                    for (int t : turns)
                        if (next & (1 << t)) {
                            chosen = t;
                            break;
                        }
                    if (chosen < 0 || (start && chosen == d0)) break;
                    d = chosen;
                }
                b.twice_area = area;
                const long long cells = std::llabs(area) / 2;
                if (cells < min_cells) {
                    ++(area < 0 ? out.small_pieces : out.small_holes);
                    continue;
                }
                out.boundaries.push_back(std::move(b));
            }
        }
    return out;
}
