/*
 * Searches by brute force for the whole-cell move that lays one drawing's ink best on another's,
 * and uses it to merge several drawings by vote. Grids are packed into bit columns first, so that
 * one AND and a popcount compare 64 cells. The consensus runs the search and the shift twice,
 * against the first drawing and then against the first vote's result.
 */
#include "compose/align.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace {

// A column of the grid (the cells of one x) as 256 bits, bit y.
using column = std::array<uint64_t, INK_GRID_SIZE / 64>;

std::vector<column> columns_of(const ink_grid& g) {
    std::vector<column> out(INK_GRID_SIZE, column{});
    for (int x = 0; x < INK_GRID_SIZE; ++x)
        for (int y = 0; y < INK_GRID_SIZE; ++y)
            if (g.at(x, y)) out[size_t(x)][size_t(y / 64)] |= uint64_t(1) << (y % 64);
    return out;
}

// The column moved by s cells towards larger y (s < 0: smaller y).
column moved(const column& c, int s) {
    column out{};
    const int words = int(c.size());
    // Bits carry across words: y = 60 moved by 10 lands at 70, bit 6 of word 1. Those pushed past
    // either end of the column are dropped, not wrapped.
    for (int w = 0; w < words; ++w) {
        if (!c[size_t(w)]) continue;
        for (int b = 0; b < 64; ++b)
            if (c[size_t(w)] >> b & 1) {
                const int y = w * 64 + b + s;
                if (y >= 0 && y < INK_GRID_SIZE) out[size_t(y / 64)] |= uint64_t(1) << (y % 64);
            }
    }
    return out;
}

}  // namespace

ink_shift best_shift(const ink_grid& piece, const ink_grid& target, int radius) {
    ink_shift best;
    const ink_box pb = piece.box(), tb = target.box();
    // Without ink on either side every move ties, so the drawing stays where it is, with overlap
    // 0.
    if (pb.empty() || tb.empty()) return best;
    const std::vector<column> p = columns_of(piece), t = columns_of(target);
    std::vector<column> row(INK_GRID_SIZE);
    // Below any real count, so the first move tried is taken even when it overlaps nothing; ties
    // then pull the result towards (0, 0).
    best.overlap = -1;
    for (int dy = -radius; dy <= radius; ++dy) {
        // The vertical move is done once per dy and shared by all dx, which only change the column
        // compared. Only the piece's own columns are refreshed, and only they are read below.
        for (int x = pb.x0; x < pb.x1; ++x) row[size_t(x)] = moved(p[size_t(x)], dy);
        for (int dx = -radius; dx <= radius; ++dx) {
            long overlap = 0;
            // Keeps both x and x + dx within the boxes: piece columns 10 to 19 against target
            // columns 15 to 29 at dx = -3 leave x = 18 and 19.
            for (int x = std::max(pb.x0, tb.x0 - dx); x < std::min(pb.x1, tb.x1 - dx); ++x)
                for (size_t w = 0; w < column().size(); ++w)
                    overlap += std::popcount(row[size_t(x)][w] & t[size_t(x + dx)][w]);
            const bool nearer = std::abs(dx) + std::abs(dy) < std::abs(best.dx) + std::abs(best.dy);
            if (overlap > best.overlap || (overlap == best.overlap && nearer))
                best = {dx, dy, overlap};
        }
    }
    return best;
}

ink_grid shifted(const ink_grid& g, int dx, int dy) {
    ink_grid out;
    const ink_box b = g.box();
    for (int x = b.x0; x < b.x1; ++x)
        for (int y = b.y0; y < b.y1; ++y)
            if (g.at(x, y) && out.inside(x + dx, y + dy)) out.set(x + dx, y + dy);
    return out;
}

ink_grid consensus(const std::vector<ink_grid>& drawings, int radius) {
    if (drawings.empty()) return ink_grid();
    if (drawings.size() == 1) return drawings[0];
    // Each drawing moved onto the first, the shared ink counted; then each
    // moved onto that count's majority once more, so the first drawing's
    // oddities do not steer the rest.
    std::vector<ink_grid> placed(drawings.size());
    auto vote = [&] {
        std::vector<int> count(drawings[0].cells.size(), 0);
        for (const ink_grid& d : placed)
            for (size_t i = 0; i < count.size(); ++i) count[i] += d.cells[i] != 0;
        ink_grid out;
        // Half rounded up: 2 of 3 drawings, 2 of 4, but 1 of 2, so two drawings give their union.
        const int needed = int(placed.size() + 1) / 2;
        for (size_t i = 0; i < count.size(); ++i) out.cells[i] = count[i] >= needed;
        return out;
    };
    placed[0] = drawings[0];
    for (size_t k = 1; k < drawings.size(); ++k) {
        const ink_shift s = best_shift(drawings[k], drawings[0], radius);
        placed[k] = shifted(drawings[k], s.dx, s.dy);
    }
    ink_grid majority = vote();
    for (size_t k = 0; k < drawings.size(); ++k) {
        // Starts from the unmoved drawing again, so radius bounds the whole move and ink clipped
        // in the first round can return.
        const ink_shift s = best_shift(drawings[k], majority, radius);
        placed[k] = shifted(drawings[k], s.dx, s.dy);
    }
    return vote();
}

ink_centre centre_of(const ink_grid& g) {
    const ink_box b = g.box();
    double sx = 0, sy = 0;
    long n = 0;
    for (int x = b.x0; x < b.x1; ++x)
        for (int y = b.y0; y < b.y1; ++y)
            if (g.at(x, y)) sx += x, sy += y, ++n;
    if (!n) return {(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0};
    return {sx / double(n), sy / double(n)};
}
