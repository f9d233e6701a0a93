// The smooth fit of traced boundaries: every point of the fitted outline
// within half a cell of the 256 grid of the boundary (measured here on
// dense samples against the polyline through its edges' middles), straight
// sides as lines, round ones as a few curves, corners kept sharp and smooth
// joins smooth; on a grey picture's values, close to the picture's own edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "fit/smooth_fit.h"
#include "geometry/curves.h"

namespace {

double to_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The farthest any of many points along the fitted outline lies from the
// polyline through the middles of the boundary's edges, in cells.
double farthest(const placed_contour& c, const CellBoundary& b) {
    const size_t n = b.corners.size();
    std::vector<std::pair<double, double>> mids;
    for (size_t i = 0; i < n; ++i)
        mids.push_back({0.5 * (b.corners[i].x + b.corners[(i + 1) % n].x),
                        0.5 * (b.corners[i].y + b.corners[(i + 1) % n].y)});
    double worst = 0;
    for (const curve_segment& s : c.segments)
        for (int k = 0; k <= 32; ++k) {
            const curve_point p = curve_at(s, k / 32.0);
            double d = 1e9;
            for (size_t i = 0; i < n; ++i) {
                const auto& a = mids[i];
                const auto& z = mids[(i + 1) % n];
                d = std::min(d, to_segment(p.x, p.y, a.first, a.second, z.first, z.second));
            }
            worst = std::max(worst, d);
        }
    return worst;
}

TEST(SmoothFit, FittedOutlinesKeepToTheBoundary) {
    const struct {
        const char* what;
        int grid;
        std::function<bool(double, double)> inside;  // of the cell's centre
        size_t max_segments;
        bool all_lines;
    } cases[] = {
        {"square", 256, [](double x, double y) { return x > 40 && x < 200 && y > 60 && y < 180; },
         4, true},
        {"disc", 1024, [](double x, double y) { return std::hypot(x - 512, y - 512) < 300; }, 6,
         false},
        {"slanted bar", 600,
         [](double x, double y) {
             return x > 100 && x < 500 && y > 300 - 0.1 * x && y < 330 - 0.1 * x;
         },
         4, true},
        {"ring", 512,
         [](double x, double y) {
             const double r = std::hypot(x - 256, y - 256);
             return r < 200 && r > 120;
         },
         24, false},
        {"wavy band", 1024,
         [](double x, double y) {
             return x > 100 && x < 900 && std::fabs(y - 512 - 60 * std::sin(x / 60)) < 40;
         },
         28, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> ink(size_t(c.grid) * c.grid);
        for (int y = 0; y < c.grid; ++y)
            for (int x = 0; x < c.grid; ++x)
                ink[size_t(y) * c.grid + x] = c.inside(x + 0.5, y + 0.5);
        const CellTrace t = trace_cells(ink, c.grid, 1);
        ASSERT_FALSE(t.boundaries.empty());
        size_t segments = 0;
        for (const CellBoundary& b : t.boundaries) {
            const placed_contour fitted = smooth_boundary(b, c.grid, 1.0);
            ASSERT_EQ(fitted.segments.size(), fitted.smooth.size());
            // Closed: each segment starts where the one before ends.
            for (size_t i = 0; i < fitted.segments.size(); ++i) {
                const curve_point& end =
                    fitted.segments[(i + fitted.segments.size() - 1) % fitted.segments.size()].to;
                EXPECT_NEAR(fitted.segments[i].from.x, end.x, 1e-9);
                EXPECT_NEAR(fitted.segments[i].from.y, end.y, 1e-9);
            }
            EXPECT_LE(farthest(fitted, b), 0.5 * c.grid / 256.0 + 1e-6);
            // The enclosed area stays the boundary's within a sliver.
            const double area = placed_area(fitted);
            EXPECT_NEAR(area, -0.5 * double(b.twice_area),
                        0.004 * std::fabs(0.5 * b.twice_area) + 4)
                << "area";
            for (const curve_segment& s : fitted.segments)
                if (c.all_lines) {
                    EXPECT_EQ(s.kind, curve_kind::line);
                }
            segments += fitted.segments.size();
        }
        EXPECT_LE(segments, c.max_segments);
    }
}

}  // namespace

namespace {

// With the values the cells were thresholded by, an edge lies where they
// cross the level between the ink cell and the paper cell: a block whose
// right-hand cells are 20 against paper at 160 (level 127.5) ends 0.77 of a
// cell past the ink cells' centres, not at their edge; the left side, 0
// against 255, stays on the cells' edge.
TEST(SmoothFit, EdgesFollowTheValuesAcrossTheLevel) {
    const int grid = 256;
    std::vector<float> values(size_t(grid) * grid, 255.0f);
    std::vector<uint8_t> ink(values.size(), 0);
    for (int y = 60; y < 180; ++y)
        for (int x = 40; x < 120; ++x) {
            values[size_t(y) * grid + x] = x == 119 ? 20.0f : 0.0f;
            ink[size_t(y) * grid + x] = 1;
        }
    for (int y = 60; y < 180; ++y) values[size_t(y) * grid + 120] = 160.0f;
    const CellTrace t = trace_cells(ink, grid, 1);
    ASSERT_EQ(t.boundaries.size(), 1u);
    auto extent = [&](const CellLevels& levels) {
        double lo = 1e9, hi = -1e9;
        for (const curve_segment& s :
             smooth_boundary(t.boundaries[0], grid, 1.0, {}, levels).segments)
            for (double x : {s.from.x, s.to.x}) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        return std::pair<double, double>(lo, hi);
    };
    const auto plain = extent({});
    EXPECT_DOUBLE_EQ(plain.first, 40);
    EXPECT_DOUBLE_EQ(plain.second, 120);
    const auto placed = extent({&values, 127.5f});
    EXPECT_NEAR(placed.first, 40, 1e-9);
    EXPECT_NEAR(placed.second, 119.5 + (127.5 - 20) / (160 - 20), 1e-6);
}

}  // namespace

namespace {

// A disc drawn with a soft edge (each cell's value its coverage, from ink 0
// to paper 255): with the values, the fitted outline keeps to the true
// circle all round (a fifth of a cell of the 256 grid at most, some
// hundredths on average) in three or four smoothly joined curves, however
// the disc sits on the cells.
TEST(SmoothFit, GreyDiscFollowsItsTrueEdge) {
    const int grid = 1024;
    const struct {
        double cx, cy, r;
    } discs[] = {{512, 512, 300}, {400.3, 611.7, 141.45}, {700.5, 300.25, 60.8}};
    for (const auto& d : discs) {
        SCOPED_TRACE(d.r);
        std::vector<float> values(size_t(grid) * grid);
        std::vector<uint8_t> ink(values.size());
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x) {
                const double r = std::hypot(x + 0.5 - d.cx, y + 0.5 - d.cy);
                const double cover = std::clamp(d.r - r + 0.5, 0.0, 1.0);
                values[size_t(y) * grid + x] = float(255 * (1 - cover));
                ink[size_t(y) * grid + x] = values[size_t(y) * grid + x] < 127.5f;
            }
        const CellTrace t = trace_cells(ink, grid, 1);
        ASSERT_EQ(t.boundaries.size(), 1u);
        // The largest and the mean distance from the circle, in cells of
        // the 256 grid.
        auto off = [&](const placed_contour& c) {
            double worst = 0, sum = 0;
            int count = 0;
            for (const curve_segment& s : c.segments)
                for (int k = 0; k < 32; ++k) {
                    const curve_point p = curve_at(s, k / 32.0);
                    const double e = std::fabs(std::hypot(p.x - d.cx, p.y - d.cy) - d.r);
                    worst = std::max(worst, e);
                    sum += e;
                    ++count;
                }
            const double k = 256.0 / grid;
            return std::pair<double, double>(worst * k, sum / count * k);
        };
        const placed_contour fitted =
            smooth_boundary(t.boundaries[0], grid, 1.0, {}, {&values, 127.5f});
        const auto [worst, mean] = off(fitted);
        EXPECT_LE(worst, 0.2);
        EXPECT_LE(mean, 0.06);
        EXPECT_LE(fitted.segments.size(), 4u);
        for (uint8_t smooth : fitted.smooth) EXPECT_TRUE(smooth);
    }
}

}  // namespace
