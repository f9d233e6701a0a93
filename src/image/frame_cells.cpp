#include "image/frame_cells.h"

#include "image/crew.h"
#include "image/picture_grey.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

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

namespace {

// Where a point falls between the pixels: pixel centres sit at
// half-integers, so the point x reads between the pixels x0 and x1 whose
// centres surround it, weight f on x1, clamped at the picture's edge.
struct Tap {
    int x0, x1;
    double f;
};

// Two source rows interpolated along x at every tap: the ones the current
// row of points lies between. A row asked for again is not read again; a
// new one takes the place of the held row that is not `keep`.
template <typename RowOf>
class RowPair {
  public:
    RowPair(const std::vector<Tap>& taps, RowOf row_of)
        : taps_(taps),
          row_of_(row_of),
          line_{std::vector<double>(taps.size()), std::vector<double>(taps.size())} {}

    const double* line(int row, int keep) {
        for (int k = 0; k < 2; ++k)
            if (row_[k] == row) return line_[k].data();
        const int k = row_[0] == keep ? 1 : 0;
        const auto* r = row_of_(row);
        double* out = line_[k].data();
        for (size_t s = 0; s < taps_.size(); ++s) {
            const Tap& t = taps_[s];
            out[s] = r[t.x0] + (r[t.x1] - r[t.x0]) * t.f;
        }
        row_[k] = row;
        return out;
    }

  private:
    const std::vector<Tap>& taps_;
    RowOf row_of_;
    std::vector<double> line_[2];
    int row_[2] = {-1, -1};
};

// The pixels a GreyPicture holds: pixel (x, y) of the whole picture at
// g[(y - top) * columns + x - left].
struct Held {
    const uint8_t* g;
    int left, top, columns;
    size_t bytes;
    const uint8_t* row(int y) const { return g + size_t(y - top) * size_t(columns); }
};

Held held_of(const GreyPicture& p) {
    const bool part = p.columns > 0 && p.rows > 0;
    return {p.grey.data(), part ? p.left : 0, part ? p.top : 0, part ? p.columns : p.width,
            p.grey.size()};
}

Tap tap_of(double x, int size) {
    x -= 0.5;
    x = std::clamp(x, 0.0, double(size - 1));
    const int x0 = std::min(int(x), size - 1);
    return {x0, std::min(x0 + 1, size - 1), x - x0};
}

// Points per cell side: no two a pixel or more apart anywhere in the
// frame. The footprint of a cell is largest where the mapping stretches
// most, which for a projective map is at a corner.
int points_per_side(const Homography& h, int grid) {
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
    return std::clamp(int(std::ceil(stretch / grid - 1e-6)), 1, 32);
}

// Every point mapped on its own and its four pixels read, cell by cell:
// the plain form the faster paths below are checked against.
void sample_plain(const GreyPicture& p, const Homography& h, int grid, int n, float* cells) {
    const double step = 1.0 / (double(grid) * n);
    const int w = p.width, ht = p.height;
    const Held held = held_of(p);
    auto at = [&](double x, double y) {
        const Tap tx = tap_of(x, w), ty = tap_of(y, ht);
        const uint8_t* r0 = held.row(ty.x0);
        const uint8_t* r1 = held.row(ty.x1);
        const int x0 = tx.x0 - held.left, x1 = tx.x1 - held.left;
        const double top = r0[x0] + (r0[x1] - r0[x0]) * tx.f;
        const double bottom = r1[x0] + (r1[x1] - r1[x0]) * tx.f;
        return top + (bottom - top) * ty.f;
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

// A row of points' map: the products of Homography::map that depend on u
// alone (a column's), those on v alone (the row's), and the clamps.
struct RowMap {
    const double *au, *du, *gu;
    double bv, ev, hv, c, f, right, bottom;
};

// The points from..to of the row mapped (Homography::map, term by term) and
// placed among the pixel centres, clamped as tap_of does.
void place_points(const RowMap& m, size_t from, size_t to, double* xs, double* ys) {
    for (size_t s = from; s < to; ++s) {
        const double d = m.gu[s] + m.hv + 1.0;
        const double x = (m.au[s] + m.bv + m.c) / d - 0.5;
        const double y = (m.du[s] + m.ev + m.f) / d - 0.5;
        xs[s] = std::clamp(x, 0.0, m.right);
        ys[s] = std::clamp(y, 0.0, m.bottom);
    }
}

// The bilinear reads of a row of points already placed among the pixel
// centres (x, y clamped to the picture), as sample_plain's `at` reads
// them: one point at a time.
void read_points(const double* xs, const double* ys, size_t from, size_t to, const Held& held,
                 int w, int ht, double* out) {
    for (size_t s = from; s < to; ++s) {
        const double x = xs[s], y = ys[s];
        const int x0 = std::min(int(x), w - 1), y0 = std::min(int(y), ht - 1);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, ht - 1);
        const double fx = x - x0, fy = y - y0;
        const uint8_t* r0 = held.row(y0);
        const uint8_t* r1 = held.row(y1);
        const int c0 = x0 - held.left, c1 = x1 - held.left;
        const double top = r0[c0] + (r0[c1] - r0[c0]) * fx;
        const double bottom = r1[c0] + (r1[c1] - r1[c0]) * fx;
        out[s] = top + (bottom - top) * fy;
    }
}

#if defined(__x86_64__)
// The same four points at a time with AVX2: the same operations on each
// (truncation, the integer clamps, the products and sums in the same
// order, no fused multiply-add), so the same values. A gather reads four
// bytes from each pixel's place; points whose four would pass the
// picture's last byte are read one at a time.
__attribute__((target("avx2"))) void read_points_avx2(const double* xs, const double* ys,
                                                      size_t count, const Held& held, int w, int ht,
                                                      double* out) {
    const size_t bytes = held.bytes;
    const __m128i last_x = _mm_set1_epi32(w - 1), last_y = _mm_set1_epi32(ht - 1);
    const __m128i one = _mm_set1_epi32(1), width = _mm_set1_epi32(held.columns);
    const __m128i first_x = _mm_set1_epi32(held.left), first_y = _mm_set1_epi32(held.top);
    const __m128i safe = _mm_set1_epi32(int(std::min<size_t>(bytes, size_t(INT32_MAX)) - 4));
    size_t s = 0;
    for (; s + 4 <= count; s += 4) {
        const __m256d x = _mm256_loadu_pd(xs + s), y = _mm256_loadu_pd(ys + s);
        const __m128i x0 = _mm_min_epi32(_mm256_cvttpd_epi32(x), last_x);
        const __m128i y0 = _mm_min_epi32(_mm256_cvttpd_epi32(y), last_y);
        const __m128i x1 = _mm_min_epi32(_mm_add_epi32(x0, one), last_x);
        const __m128i y1 = _mm_min_epi32(_mm_add_epi32(y0, one), last_y);
        // Offsets in the pixels held.
        const __m128i r0 = _mm_mullo_epi32(_mm_sub_epi32(y0, first_y), width);
        const __m128i r1 = _mm_mullo_epi32(_mm_sub_epi32(y1, first_y), width);
        const __m128i c0 = _mm_sub_epi32(x0, first_x), c1 = _mm_sub_epi32(x1, first_x);
        const __m128i at11 = _mm_add_epi32(r1, c1);
        if (bytes < 4 || _mm_movemask_epi8(_mm_cmpgt_epi32(at11, safe)) != 0) {
            _mm256_zeroupper();
            read_points(xs, ys, s, s + 4, held, w, ht, out);
            continue;
        }
        const int* base = reinterpret_cast<const int*>(held.g);
        const __m128i low = _mm_set1_epi32(0xFF);
        const __m128i at00 = _mm_add_epi32(r0, c0), at01 = _mm_add_epi32(r0, c1);
        const __m128i at10 = _mm_add_epi32(r1, c0);
        const __m256d p00 =
            _mm256_cvtepi32_pd(_mm_and_si128(_mm_i32gather_epi32(base, at00, 1), low));
        const __m256d p01 =
            _mm256_cvtepi32_pd(_mm_and_si128(_mm_i32gather_epi32(base, at01, 1), low));
        const __m256d p10 =
            _mm256_cvtepi32_pd(_mm_and_si128(_mm_i32gather_epi32(base, at10, 1), low));
        const __m256d p11 =
            _mm256_cvtepi32_pd(_mm_and_si128(_mm_i32gather_epi32(base, at11, 1), low));
        const __m256d fx = _mm256_sub_pd(x, _mm256_cvtepi32_pd(x0));
        const __m256d fy = _mm256_sub_pd(y, _mm256_cvtepi32_pd(y0));
        const __m256d top = _mm256_add_pd(p00, _mm256_mul_pd(_mm256_sub_pd(p01, p00), fx));
        const __m256d bottom = _mm256_add_pd(p10, _mm256_mul_pd(_mm256_sub_pd(p11, p10), fx));
        _mm256_storeu_pd(out + s,
                         _mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), fy)));
    }
    // The upper halves cleared before code without AVX runs again.
    _mm256_zeroupper();
    read_points(xs, ys, s, count, held, w, ht, out);
}

// Asked with cpuid on first use: __builtin_cpu_supports would link libgcc's
// own probe, which runs at the start of every program (about 0.04 ms of
// cpuid under a hypervisor). AVX2 needs the processor's word for it and the
// system's for saving the 256-bit registers (OSXSAVE, then XCR0's SSE and
// AVX state bits).
bool has_avx2() {
    static const bool yes = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
        unsigned lo, hi;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        if ((lo & 6u) != 6u || __get_cpuid_max(0, nullptr) < 7) return false;
        __cpuid_count(7, 0, a, b, c, d);
        return (b & bit_AVX2) != 0;
    }();
    return yes;
}
#endif

// The same sums in the same order, a row of points at a time: each cell's
// sum still takes its points row by row, left to right, and the products
// of the map that depend on u alone (or v alone) are taken once.
void sample_general(const GreyPicture& p, const Homography& h, int grid, int n, float* cells,
                    bool wide, int cy0, int cy1) {
    const double step = 1.0 / (double(grid) * n);
    const int w = p.width, ht = p.height, points = grid * n;
    const Held held = held_of(p);
    const size_t count = size_t(points);
    std::vector<double> au(count), du(count), gu(count);
    for (int s = 0; s < points; ++s) {
        const double u = (s + 0.5) * step;
        au[size_t(s)] = h.a * u;
        du[size_t(s)] = h.d * u;
        gu[size_t(s)] = h.g * u;
    }
    const size_t cells_a_row = size_t(grid);
    std::vector<double> sum(cells_a_row), xs(count), ys(count), values(count);
    const double scale = 1.0 / (double(n) * n);
    const double right = double(w - 1), bottom_row = double(ht - 1);
    for (int cy = cy0; cy < cy1; ++cy) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int j = 0; j < n; ++j) {
            const double v = (cy * n + j + 0.5) * step;
            const RowMap m{au.data(), du.data(), gu.data(), h.b * v, h.e * v,
                           h.h * v,   h.c,       h.f,       right,   bottom_row};
            place_points(m, 0, count, xs.data(), ys.data());
#if defined(__x86_64__)
            if (wide && has_avx2())
                read_points_avx2(xs.data(), ys.data(), count, held, w, ht, values.data());
            else
#endif
                read_points(xs.data(), ys.data(), 0, count, held, w, ht, values.data());
            for (int cx = 0, s = 0; cx < grid; ++cx) {
                double cell = sum[size_t(cx)];
                for (int i = 0; i < n; ++i, ++s) cell += values[size_t(s)];
                sum[size_t(cx)] = cell;
            }
        }
        float* out = cells + size_t(cy) * size_t(grid);
        for (int cx = 0; cx < grid; ++cx) out[cx] = float(sum[size_t(cx)] * scale);
    }
}

// A map that only scales and shifts each axis: x depends on u alone and y
// on v alone (the zero terms add nothing), so every column of points reads
// the same two pixel columns with the same weight, and every pixel row's
// interpolation along x serves all the rows of points that read it.
bool axis_aligned(const Homography& h) { return h.b == 0 && h.d == 0 && h.g == 0 && h.h == 0; }

void sample_axis_aligned(const GreyPicture& p, const Homography& h, int grid, int n, float* cells,
                         int cy0, int cy1) {
    const double step = 1.0 / (double(grid) * n);
    const int w = p.width, ht = p.height, points = grid * n;
    const Held held = held_of(p);
    const size_t count = size_t(points);
    std::vector<Tap> columns(count), rows(count);
    for (int s = 0; s < points; ++s) {
        const double t = (s + 0.5) * step;
        double x, y;
        h.map(t, t, x, y);
        // The columns' pixels counted from the first held.
        const Tap c = tap_of(x, w);
        columns[size_t(s)] = {c.x0 - held.left, c.x1 - held.left, c.f};
        rows[size_t(s)] = tap_of(y, ht);
    }
    // Two pixel rows interpolated along x at every column of points: the
    // ones the current row of points lies between.
    RowPair lines(columns, [&](int row) { return held.row(row); });
    const size_t cells_a_row = size_t(grid);
    std::vector<double> sum(cells_a_row);
    const double scale = 1.0 / (double(n) * n);
    for (int cy = cy0; cy < cy1; ++cy) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int j = 0; j < n; ++j) {
            const Tap& r = rows[size_t(cy * n + j)];
            const double* top = lines.line(r.x0, -1);
            const double* bottom = lines.line(r.x1, r.x0);
            const double f = r.f;
            if (n == 1) {
                for (int cx = 0; cx < grid; ++cx)
                    sum[size_t(cx)] += top[cx] + (bottom[cx] - top[cx]) * f;
                continue;
            }
            for (int cx = 0, s = 0; cx < grid; ++cx) {
                double cell = sum[size_t(cx)];
                for (int i = 0; i < n; ++i, ++s) cell += top[s] + (bottom[s] - top[s]) * f;
                sum[size_t(cx)] = cell;
            }
        }
        float* out = cells + size_t(cy) * size_t(grid);
        for (int cx = 0; cx < grid; ++cx) out[cx] = float(sum[size_t(cx)] * scale);
    }
}

}  // namespace

void sample_frame(const GreyPicture& p, const Homography& h, int grid, std::vector<float>& cells,
                  FrameSampling how, Crew* crew) {
    cells.assign(size_t(grid) * size_t(grid), 255.0f);
    if (p.width <= 0 || p.height <= 0) return;
    const int n = points_per_side(h, grid);
    if (how == FrameSampling::Plain) {
        sample_plain(p, h, grid, n, cells.data());
        return;
    }
    const bool fastest = how == FrameSampling::Fastest;
    const bool axis = fastest && axis_aligned(h);
    // A band worth a thread: some 130,000 points (a few tenths of a ms).
    in_bands(crew, grid, std::max(16, 131072 / (grid * n * n)), [&](int cy0, int cy1) {
        if (axis)
            sample_axis_aligned(p, h, grid, n, cells.data(), cy0, cy1);
        else
            sample_general(p, h, grid, n, cells.data(), fastest, cy0, cy1);
    });
}

namespace {

// Otsu's level over values 0..255 in 256 bins: values up to the level are
// the dark class.
double otsu_of(const std::vector<float>& v, int grid, Crew* crew) {
    // Each band's counts, added up (whole numbers: the same whatever the
    // bands).
    std::vector<std::array<uint64_t, 256>> bands(size_t(crew ? crew->size() : 1));
    std::atomic<int> next{0};
    in_bands(crew, grid, std::max(64, 131072 / grid), [&](int y0, int y1) {
        std::array<uint64_t, 256>& hist = bands[size_t(next.fetch_add(1))];
        hist.fill(0);
        const float* f = v.data() + size_t(y0) * size_t(grid);
        const float* end = v.data() + size_t(y1) * size_t(grid);
        for (; f < end; ++f) ++hist[size_t(std::clamp(int(*f), 0, 255))];
    });
    uint64_t hist[256] = {};
    for (int b = 0; b < next.load(); ++b)
        for (int i = 0; i < 256; ++i) hist[i] += bands[size_t(b)][size_t(i)];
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
// smoothed, and read back at every cell between the coarse ones. The plain
// form, cell by cell, that divide_out_paper's quicker one is checked
// against.
std::vector<float> paper_brightness_plain(const std::vector<float>& cells, int grid) {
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

// running_extreme's values by van Herk and Gil-Werman's blocks: the line
// padded by r on each side with a value that never wins, cut into blocks
// of 2r + 1, each window the extreme of one block's tail and the next
// block's head. Three comparisons a value whatever r is.
void running_extreme_quick(std::vector<float>& a, int w, int h, int r, bool along_x, bool maximum) {
    const int len = along_x ? w : h, lines = along_x ? h : w, k = 2 * r + 1;
    const float never =
        maximum ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    auto ext = [maximum](float x, float y) { return maximum ? std::max(x, y) : std::min(x, y); };
    const size_t padded = size_t(len + 2 * r);
    std::vector<float> line(padded, never), head(padded), tail(padded);
    const size_t stride = along_x ? 1 : size_t(w);
    for (int l = 0; l < lines; ++l) {
        float* first = a.data() + (along_x ? size_t(l) * size_t(w) : size_t(l));
        for (int i = 0; i < len; ++i) line[size_t(r + i)] = first[size_t(i) * stride];
        for (size_t start = 0; start < padded; start += size_t(k)) {
            const size_t end = std::min(padded, start + size_t(k));
            head[start] = line[start];
            for (size_t j = start + 1; j < end; ++j) head[j] = ext(head[j - 1], line[j]);
            tail[end - 1] = line[end - 1];
            for (size_t j = end - 1; j-- > start;) tail[j] = ext(tail[j + 1], line[j]);
        }
        for (int i = 0; i < len; ++i)
            first[size_t(i) * stride] = ext(tail[size_t(i)], head[size_t(i + 2 * r)]);
    }
}

// A light blur over a few coarse cells: the mean of those within b, added
// row by row, left to right.
std::vector<float> blurred_coarse(const std::vector<float>& coarse, int cw, int b) {
    std::vector<float> blurred(coarse.size());
    // Each cell's sum takes its rows in turn as before; the cells of a row
    // are summed side by side.
    const size_t cells_a_row = size_t(cw);
    std::vector<double> sum(cells_a_row);
    for (int y = 0; y < cw; ++y) {
        const int y0 = std::max(0, y - b), y1 = std::min(cw - 1, y + b);
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int yy = y0; yy <= y1; ++yy) {
            const float* row = coarse.data() + size_t(yy) * size_t(cw);
            // Offset by offset from the left: each cell still adds its row's
            // values left to right.
            for (int dx = -b; dx <= b; ++dx)
                for (int x = std::max(0, -dx), end = std::min(cw, cw - dx); x < end; ++x)
                    sum[size_t(x)] += row[x + dx];
        }
        for (int x = 0; x < cw; ++x) {
            const int x0 = std::max(0, x - b), x1 = std::min(cw - 1, x + b);
            blurred[size_t(y) * size_t(cw) + size_t(x)] =
                float(sum[size_t(x)] / ((y1 - y0 + 1) * (x1 - x0 + 1)));
        }
    }
    return blurred;
}

// paper_brightness_plain's values, divided out of the cells as they come:
// the coarse grid filled a block at a time, and each coarse row's
// interpolation along x taken once for all the cells' rows that read it.
void divide_out_paper_quick(std::vector<float>& v, int grid, Crew* crew) {
    const int block = std::max(1, grid / 128);
    const int cw = (grid + block - 1) / block;
    std::vector<float> coarse(size_t(cw) * size_t(cw), 0.0f);
    for (int y = 0; y < grid; ++y) {
        float* c = coarse.data() + size_t(y / block) * size_t(cw);
        const float* row = v.data() + size_t(y) * size_t(grid);
        for (int bx = 0, x = 0; bx < cw; ++bx) {
            float m = c[bx];
            for (const int end = std::min(grid, x + block); x < end; ++x) m = std::max(m, row[x]);
            c[bx] = m;
        }
    }
    const int r = std::max(1, cw / 16);
    for (bool maximum : {true, false})
        for (bool along_x : {true, false})
            running_extreme_quick(coarse, cw, cw, r, along_x, maximum);
    const std::vector<float> blurred = blurred_coarse(coarse, cw, std::max(1, cw / 64));
    // Where each cell's column reads between the coarse ones.
    const size_t count = size_t(grid);
    std::vector<Tap> taps(count);
    for (int x = 0; x < grid; ++x) {
        const double fx = std::clamp((x + 0.5) / block - 0.5, 0.0, double(cw - 1));
        const int x0 = std::min(int(fx), cw - 1);
        taps[size_t(x)] = {x0, std::min(x0 + 1, cw - 1), fx - x0};
    }
    in_bands(crew, grid, std::max(64, 131072 / grid), [&](int y_begin, int y_end) {
        RowPair lines(taps, [&](int row) { return blurred.data() + size_t(row) * size_t(cw); });
        for (int y = y_begin; y < y_end; ++y) {
            const double fy = std::clamp((y + 0.5) / block - 0.5, 0.0, double(cw - 1));
            const int y0 = std::min(int(fy), cw - 1), y1 = std::min(y0 + 1, cw - 1);
            const double ty = fy - y0;
            const double* top = lines.line(y0, -1);
            const double* bottom = lines.line(y1, y0);
            float* row = v.data() + size_t(y) * size_t(grid);
            for (int x = 0; x < grid; ++x) {
                const float paper = float(top[x] + (bottom[x] - top[x]) * ty);
                row[x] = std::min(255.0f, 255.0f * row[x] / std::max(paper, 1.0f));
            }
        }
    });
}

}  // namespace

void divide_out_paper(std::vector<float>& values, int grid, bool plain, Crew* crew) {
    if (!plain) {
        divide_out_paper_quick(values, grid, crew);
        return;
    }
    const std::vector<float> paper = paper_brightness_plain(values, grid);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::min(255.0f, 255.0f * values[i] / std::max(paper[i], 1.0f));
}

void threshold_cells(std::vector<float> v, int grid, const CellThreshold& how,
                     std::vector<uint8_t>& ink, std::vector<float>* values, float* level) {
    // A 1-bit picture's cells (0 for a set bit) are ink where more than half
    // their footprint is set; clear bits are the ink when inverted.
    if (how.invert)
        for (float& f : v) f = 255.0f - f;
    float below = 127.5f;
    if (!how.one_bit) {
        if (how.threshold >= 0) {
            below = float(how.threshold) + 0.5f;
        } else {
            if (how.threshold == AUTO_THRESHOLD) divide_out_paper(v, grid, false, how.crew);
            below = float(otsu_of(v, grid, how.crew));
        }
    }
    ink.resize(v.size());
    in_bands(how.crew, grid, std::max(64, 131072 / grid), [&](int y0, int y1) {
        for (size_t i = size_t(y0) * size_t(grid), end = size_t(y1) * size_t(grid); i < end; ++i)
            ink[i] = v[i] < below;
    });
    if (values) *values = std::move(v);
    if (level) *level = below;
}
