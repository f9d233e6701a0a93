#include "image/frame_cells.h"

#include "image/picture_grey.h"

#include <algorithm>
#include <cmath>

FrameQuad whole_picture(int width, int height) {
    FrameQuad q{};
    q.x[2] = q.x[3] = width;
    q.y[1] = q.y[2] = height;
    return q;
}

const char* describe_quad_check(QuadCheck check) {
    switch (check) {
        case QuadCheck::Ok:
            return "the frame is sound";
        case QuadCheck::Outside:
            return "a corner lies outside the picture";
        case QuadCheck::Degenerate:
            return "the frame is degenerate (three corners on a line)";
        case QuadCheck::NotConvex:
            return "the corners do not make a convex four-sided frame";
    }
    return "the frame is refused";
}

QuadCheck quad_homography(const FrameQuad& q, int width, int height, Homography& out) {
    for (int i = 0; i < 4; ++i)
        if (!(q.x[i] >= 0 && q.y[i] >= 0 && q.x[i] <= width && q.y[i] <= height))
            return QuadCheck::Outside;
    // Convex, turning one way: every cross product of consecutive edges has
    // the same sign; one of (near) zero is three corners on a line.
    int sign = 0;
    double longest = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        longest = std::max(longest, std::hypot(q.x[j] - q.x[i], q.y[j] - q.y[i]));
    }
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4, k = (i + 2) % 4;
        const double cross =
            (q.x[j] - q.x[i]) * (q.y[k] - q.y[j]) - (q.y[j] - q.y[i]) * (q.x[k] - q.x[j]);
        // Less than a hundredth of a pixel off the line through the others.
        if (std::fabs(cross) <= 0.01 * longest) return QuadCheck::Degenerate;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return QuadCheck::NotConvex;
        sign = s;
    }
    // Strictly convex corners have a map; one that folds the square is not
    // convex after all.
    return square_to_corners(q.x, q.y, out) ? QuadCheck::Ok : QuadCheck::NotConvex;
}

int frame_resolution(const FrameQuad& q) {
    double longest = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        longest = std::max(longest, std::hypot(q.x[j] - q.x[i], q.y[j] - q.y[i]));
    }
    return int(std::ceil(longest - 1e-9));
}

void sample_frame(const GreyPicture& p, const Homography& h, int grid, std::vector<float>& cells) {
    cells.assign(size_t(grid) * size_t(grid), 255.0f);
    if (p.width <= 0 || p.height <= 0) return;
    // Points per cell side: no two a pixel or more apart anywhere in the
    // frame. The footprint of a cell is largest where the mapping stretches
    // most, which for a projective map is at a corner.
    double stretch = 0;
    for (double u : {0.0, 1.0})
        for (double v : {0.0, 1.0}) {
            const double du = u == 0 ? 1e-3 : -1e-3, dv = v == 0 ? 1e-3 : -1e-3;
            double x0, y0, xu, yu, xv, yv;
            h.map(u, v, x0, y0);
            h.map(u + du, v, xu, yu);
            h.map(u, v + dv, xv, yv);
            stretch = std::max(stretch, std::hypot(xu - x0, yu - y0) / 1e-3);
            stretch = std::max(stretch, std::hypot(xv - x0, yv - y0) / 1e-3);
        }
    const int n = std::clamp(int(std::ceil(stretch / grid - 1e-6)), 1, 32);
    const double step = 1.0 / (double(grid) * n);
    const int w = p.width, ht = p.height;
    const uint8_t* g = p.grey.data();
    // Pixel centres sit at half-integers: the point (x, y) reads between
    // the pixels whose centres surround it, clamped at the picture's edge.
    auto at = [&](double x, double y) {
        x -= 0.5;
        y -= 0.5;
        x = std::clamp(x, 0.0, double(w - 1));
        y = std::clamp(y, 0.0, double(ht - 1));
        const int x0 = std::min(int(x), w - 1), y0 = std::min(int(y), ht - 1);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, ht - 1);
        const double fx = x - x0, fy = y - y0;
        const uint8_t* r0 = g + size_t(y0) * size_t(w);
        const uint8_t* r1 = g + size_t(y1) * size_t(w);
        const double top = r0[x0] + (r0[x1] - r0[x0]) * fx;
        const double bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
        return top + (bottom - top) * fy;
    };
    const double scale = 1.0 / (double(n) * n);
    for (int cy = 0; cy < grid; ++cy)
        for (int cx = 0; cx < grid; ++cx) {
            double sum = 0;
            for (int j = 0; j < n; ++j) {
                const double v = (cy * n + j + 0.5) * step;
                for (int i = 0; i < n; ++i) {
                    const double u = (cx * n + i + 0.5) * step;
                    double x, y;
                    h.map(u, v, x, y);
                    sum += at(x, y);
                }
            }
            cells[size_t(cy) * size_t(grid) + size_t(cx)] = float(sum * scale);
        }
}

namespace {

// Otsu's level over values 0..255 in 256 bins: values up to the level are
// the dark class.
double otsu_of(const std::vector<float>& v) {
    uint64_t hist[256] = {};
    for (float f : v) ++hist[std::clamp(int(f), 0, 255)];
    return otsu_level_of_histogram(hist) + 1.0;  // below this is ink
}

// Running maximum (or minimum) over a window of 2r + 1 along one axis.
void running_extreme(std::vector<float>& a, int w, int h, int r, bool along_x, bool maximum) {
    std::vector<float> line, out;
    const int len = along_x ? w : h, lines = along_x ? h : w;
    for (int l = 0; l < lines; ++l) {
        line.resize(size_t(len));
        for (int i = 0; i < len; ++i)
            line[size_t(i)] = along_x ? a[size_t(l) * size_t(w) + size_t(i)]
                                      : a[size_t(i) * size_t(w) + size_t(l)];
        out.resize(size_t(len));
        for (int i = 0; i < len; ++i) {
            float e = line[size_t(i)];
            for (int k = std::max(0, i - r); k <= std::min(len - 1, i + r); ++k)
                e = maximum ? std::max(e, line[size_t(k)]) : std::min(e, line[size_t(k)]);
            out[size_t(i)] = e;
        }
        for (int i = 0; i < len; ++i) {
            float& dst = along_x ? a[size_t(l) * size_t(w) + size_t(i)]
                                 : a[size_t(i) * size_t(w) + size_t(l)];
            dst = out[size_t(i)];
        }
    }
}

// The paper's brightness under every cell: the cells brought down to a
// coarse grid by their brightest values, closed there (the largest
// brightness over a disc wider than any stroke, then the smallest over the
// same, so ink goes and the edges of shadows stay where they are),
// smoothed, and read back at every cell between the coarse ones.
std::vector<float> paper_brightness(const std::vector<float>& cells, int grid) {
    const int block = std::max(1, grid / 128);
    const int cw = (grid + block - 1) / block;
    std::vector<float> coarse(size_t(cw) * size_t(cw), 0.0f);
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x) {
            float& c = coarse[size_t(y / block) * size_t(cw) + size_t(x / block)];
            c = std::max(c, cells[size_t(y) * size_t(grid) + size_t(x)]);
        }
    // A stroke is at most about a tenth of the em wide.
    const int r = std::max(1, cw / 16);
    for (bool maximum : {true, false})
        for (bool along_x : {true, false}) running_extreme(coarse, cw, cw, r, along_x, maximum);
    // A light blur over a few coarse cells.
    std::vector<float> blurred = coarse;
    const int b = std::max(1, cw / 64);
    for (int y = 0; y < cw; ++y)
        for (int x = 0; x < cw; ++x) {
            double s = 0;
            int k = 0;
            for (int dy = -b; dy <= b; ++dy)
                for (int dx = -b; dx <= b; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= cw || yy >= cw) continue;
                    s += coarse[size_t(yy) * size_t(cw) + size_t(xx)];
                    ++k;
                }
            blurred[size_t(y) * size_t(cw) + size_t(x)] = float(s / k);
        }
    std::vector<float> paper(cells.size());
    for (int y = 0; y < grid; ++y) {
        const double fy = std::clamp((y + 0.5) / block - 0.5, 0.0, double(cw - 1));
        const int y0 = std::min(int(fy), cw - 1), y1 = std::min(y0 + 1, cw - 1);
        const double ty = fy - y0;
        for (int x = 0; x < grid; ++x) {
            const double fx = std::clamp((x + 0.5) / block - 0.5, 0.0, double(cw - 1));
            const int x0 = std::min(int(fx), cw - 1), x1 = std::min(x0 + 1, cw - 1);
            const double tx = fx - x0;
            auto c = [&](int xx, int yy) { return blurred[size_t(yy) * size_t(cw) + size_t(xx)]; };
            const double top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * tx;
            const double bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * tx;
            paper[size_t(y) * size_t(grid) + size_t(x)] = float(top + (bottom - top) * ty);
        }
    }
    return paper;
}

}  // namespace

void threshold_cells(const std::vector<float>& cells, int grid, const CellThreshold& how,
                     std::vector<uint8_t>& ink, std::vector<float>* values, float* level) {
    std::vector<float> v = cells;
    // A 1-bit picture's cells (0 for a set bit) are ink where more than half
    // their footprint is set; clear bits are the ink when inverted.
    if (how.invert)
        for (float& f : v) f = 255.0f - f;
    float below = 127.5f;
    if (!how.one_bit) {
        if (how.threshold >= 0) {
            below = float(how.threshold) + 0.5f;
        } else {
            if (how.threshold == AUTO_THRESHOLD) {
                const std::vector<float> paper = paper_brightness(v, grid);
                for (size_t i = 0; i < v.size(); ++i)
                    v[i] = std::min(255.0f, 255.0f * v[i] / std::max(paper[i], 1.0f));
            }
            below = float(otsu_of(v));
        }
    }
    ink.assign(cells.size(), 0);
    for (size_t i = 0; i < v.size(); ++i) ink[i] = v[i] < below;
    if (values) *values = std::move(v);
    if (level) *level = below;
}
