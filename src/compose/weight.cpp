#include "compose/weight.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The length with the most runs, its neighbours counted half, among runs
// from 2 to a third of the region's extent (a stroke is never wider).
double common_run(const std::vector<int>& histogram, int longest) {
    double best = 0, best_score = -1;
    for (int n = 2; n <= longest && n + 1 < int(histogram.size()); ++n) {
        const double score =
            histogram[size_t(n)] + 0.5 * (histogram[size_t(n - 1)] + histogram[size_t(n + 1)]);
        if (score > best_score) best_score = score, best = n;
    }
    if (best_score <= 0) return 0;
    // The weighted mean of the peak and its neighbours: a weight between
    // two whole cells.
    const int n = int(best);
    const double a = histogram[size_t(n - 1)], b = histogram[size_t(n)],
                 c = histogram[size_t(n + 1)];
    return (a * (n - 1) + b * n + c * (n + 1)) / (a + b + c);
}

// Grows (radius > 0) or thins (radius < 0) the ink along one axis by whole
// cells at each end of every run, within the region.
void grow_runs(ink_grid& g, const ink_box& r, int radius, bool along_x) {
    if (radius == 0) return;
    ink_grid out;
    const int lines0 = along_x ? r.y0 : r.x0, lines1 = along_x ? r.y1 : r.x1;
    const int pos0 = along_x ? r.x0 : r.y0, pos1 = along_x ? r.x1 : r.y1;
    auto cell = [&](int line, int pos) { return along_x ? g.at(pos, line) : g.at(line, pos); };
    auto mark = [&](int line, int pos) {
        if (along_x) {
            if (pos >= 0 && pos < INK_GRID_SIZE) out.set(pos, line);
        } else if (pos >= 0 && pos < INK_GRID_SIZE) {
            out.set(line, pos);
        }
    };
    for (int line = lines0; line < lines1; ++line) {
        for (int p = pos0; p < pos1;) {
            if (!cell(line, p)) {
                ++p;
                continue;
            }
            int q = p;
            while (q < pos1 && cell(line, q)) ++q;
            int a = p - radius, b = q + radius;
            // A thinned run keeps at least one cell, so no stroke vanishes.
            if (b - a < 1) a = (p + q) / 2, b = a + 1;
            for (int k = a; k < b; ++k) mark(line, k);
            p = q;
        }
    }
    g = std::move(out);
}

}  // namespace

stroke_weights measure_stroke_weights(const ink_grid& grid, const ink_box& region) {
    stroke_weights w;
    if (region.empty()) return w;
    std::vector<int> across(INK_GRID_SIZE + 2, 0), down(INK_GRID_SIZE + 2, 0);
    for (int y = region.y0; y < region.y1; ++y)
        for (int x = region.x0; x < region.x1;) {
            if (!grid.at(x, y)) {
                ++x;
                continue;
            }
            int e = x;
            while (e < region.x1 && grid.at(e, y)) ++e;
            ++across[size_t(e - x)];
            x = e;
        }
    for (int x = region.x0; x < region.x1; ++x)
        for (int y = region.y0; y < region.y1;) {
            if (!grid.at(x, y)) {
                ++y;
                continue;
            }
            int e = y;
            while (e < region.y1 && grid.at(x, e)) ++e;
            ++down[size_t(e - y)];
            y = e;
        }
    w.stem = common_run(across, std::max(3, region.width() / 3));
    w.horizontal = common_run(down, std::max(3, region.height() / 3));
    return w;
}

void place_scaled(const ink_grid& from, const ink_box& source, const ink_box& target,
                  const stroke_weights& weights, bool keep_weight, ink_grid& into) {
    if (keep_weight) {
        place_with_weights(from, source, target, weights, weights, into);
    } else {
        place_with_weights(from, source, target, weights, std::nullopt, into);
    }
}

void place_with_weights(const ink_grid& from, const ink_box& source, const ink_box& target,
                        const stroke_weights& weights, const std::optional<stroke_weights>& wanted,
                        ink_grid& into) {
    if (source.empty() || target.empty()) return;
    const bool keep_weight = wanted.has_value();
    ink_grid grown = from;
    double sx = double(target.width()) / source.width();
    double sy = double(target.height()) / source.height();
    ink_box src = source;
    if (keep_weight) {
        // A stroke of weight w across a box of size S drawn into size D
        // becomes weight v when the rest scales by s = (D - v) / (S - w):
        // the runs grow by (v / s - w) / 2 at each end before that scaling.
        // No stroke is drawn thinner than 2.5 cells, which the sampling
        // below keeps whole.
        auto adjust = [](double w, double v, int s_size, int d_size) {
            if (w <= 0 || v <= 0 || w >= s_size - 1 || v >= d_size - 1) return 0;
            v = std::max(v, 2.5);
            const double scale = (d_size - v) / (s_size - w);
            return int(std::ceil((v / scale - w) / 2 - 0.5));
        };
        const int rx = adjust(weights.stem, wanted->stem, source.width(), target.width());
        const int ry =
            adjust(weights.horizontal, wanted->horizontal, source.height(), target.height());
        ink_box wide{std::max(0, source.x0 - std::max(rx, 0)),
                     std::max(0, source.y0 - std::max(ry, 0)),
                     std::min(INK_GRID_SIZE, source.x1 + std::max(rx, 0)),
                     std::min(INK_GRID_SIZE, source.y1 + std::max(ry, 0))};
        // Only the source box's ink takes part.
        ink_grid clipped;
        for (int x = source.x0; x < source.x1; ++x)
            for (int y = source.y0; y < source.y1; ++y)
                if (from.at(x, y)) clipped.set(x, y);
        grow_runs(clipped, wide, rx, true);
        grow_runs(clipped, wide, ry, false);
        grown = std::move(clipped);
        src = grown.box();
        if (src.empty()) return;
        sx = double(target.width()) / src.width();
        sy = double(target.height()) / src.height();
    }
    // Each target cell takes the ink of 4 x 4 points spread over its
    // footprint in the source, ink from half of them.
    for (int X = std::max(0, target.x0); X < std::min(INK_GRID_SIZE, target.x1); ++X)
        for (int Y = std::max(0, target.y0); Y < std::min(INK_GRID_SIZE, target.y1); ++Y) {
            int hits = 0;
            for (int i = 0; i < 4; ++i) {
                const int x = int(std::floor(src.x0 + (X - target.x0 + (i + 0.5) / 4) / sx));
                if (x < src.x0 || x >= src.x1) continue;
                for (int j = 0; j < 4; ++j) {
                    const int y = int(std::floor(src.y0 + (Y - target.y0 + (j + 0.5) / 4) / sy));
                    if (y >= src.y0 && y < src.y1 && grown.at(x, y)) ++hits;
                }
            }
            if (hits >= 8) into.set(X, Y);
        }
}
