/*
 * Locates a printed sheet in a grey picture and turns its cells into ink grids. find_sheet_page
 * works coarse to fine: it reduces the picture, labels dark blobs, picks four corner markers, fits
 * a first page mapping, uses that to look for the row markers, then refits over what it found and
 * reads the code strip. sample_cell takes the resulting found_page and resamples one cell, and
 * threshold_cell turns those samples into ink, so the three run in that order. Blobs and finders
 * are in reduced pixels and must be multiplied by the reduction factor k before they meet the full
 * picture or a homography. Nothing is kept between calls.
 */
#include "sheet/sheet_detect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>

namespace {

// The detection works on the picture reduced so its long side is at most
// this; the markers' centres are then refined on the picture itself.
constexpr int DETECT_SIDE = 1200;
// Compared with the shorter side of the picture as given, before any reduction.
constexpr int MIN_PICTURE_SIDE = 500;

// A position here times k is the position in the full picture; both count continuous coordinates
// from the top left corner.
struct reduced_picture {
    int width = 0, height = 0, k = 1;
    std::vector<uint8_t> grey;
};

reduced_picture reduce(const sheet_picture& p) {
    reduced_picture r;
    // Rounded up so the long side never exceeds DETECT_SIDE: 1200 pixels give k = 1, 1201 give 2,
    // 3000 give 3 and a side of 1000.
    r.k = std::max(1, (std::max(p.width, p.height) + DETECT_SIDE - 1) / DETECT_SIDE);
    // The division drops up to k - 1 columns at the right and rows at the bottom, so each k x k
    // block below lies wholly inside the picture.
    r.width = p.width / r.k;
    r.height = p.height / r.k;
    r.grey.resize(size_t(r.width) * size_t(r.height));
    const int k = r.k;
    for (int y = 0; y < r.height; y++)
        for (int x = 0; x < r.width; x++) {
            unsigned sum = 0;
            for (int j = 0; j < k; j++) {
                const uint8_t* row = p.grey + size_t(y * k + j) * size_t(p.width) + size_t(x * k);
                for (int i = 0; i < k; i++) sum += row[i];
            }
            r.grey[size_t(y) * size_t(r.width) + size_t(x)] = uint8_t(sum / unsigned(k * k));
        }
    return r;
}

// Dark against the local mean over a window a tenth of the picture wide.
std::vector<uint8_t> adaptive_ink(const reduced_picture& r) {
    const int w = r.width, h = r.height;
    // A summed-area table with an extra zero row and column in front: entry (y, x) holds the sum
    // of the greys above row y and left of column x. Any window's sum then takes four reads,
    // whatever its size.
    std::vector<uint64_t> sum(size_t(w + 1) * size_t(h + 1), 0);
    for (int y = 0; y < h; y++) {
        uint64_t row = 0;
        for (int x = 0; x < w; x++) {
            row += r.grey[size_t(y) * size_t(w) + size_t(x)];
            sum[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
                sum[size_t(y) * size_t(w + 1) + size_t(x + 1)] + row;
        }
    }
    // Half the window: a long side of 1200 gives 60, so a window of 121 pixels. The floor of 8
    // keeps small pictures from comparing a pixel with little but itself.
    const int half = std::max(8, std::max(w, h) / 20);
    std::vector<uint8_t> ink(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y++) {
        // The window is clipped at the picture's edge and y1 and x1 are exclusive, so the mean
        // divides by the pixels really summed, not by the full window.
        const int y0 = std::max(0, y - half), y1 = std::min(h, y + half + 1);
        for (int x = 0; x < w; x++) {
            const int x0 = std::max(0, x - half), x1 = std::min(w, x + half + 1);
            const uint64_t s = sum[size_t(y1) * size_t(w + 1) + size_t(x1)] -
                               sum[size_t(y0) * size_t(w + 1) + size_t(x1)] -
                               sum[size_t(y1) * size_t(w + 1) + size_t(x0)] +
                               sum[size_t(y0) * size_t(w + 1) + size_t(x0)];
            const double mean = double(s) / double((x1 - x0) * (y1 - y0));
            // Ink must be clearly darker than its surroundings: with a local mean of 200 a pixel
            // counts below 130. Because the limit follows the mean, a shadow across the page does
            // not turn to ink by itself.
            ink[size_t(y) * size_t(w) + size_t(x)] =
                r.grey[size_t(y) * size_t(w) + size_t(x)] < mean * 0.65 ? 1 : 0;
        }
    }
    return ink;
}

// The box is inclusive at both ends, hence the + 1 in w() and h(). The centre and the fill divide
// by area, so they hold only once a pixel has been added.
struct blob {
    // The box starts inside out, so the first pixel's min and max set all four sides.
    long area = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    double sx = 0, sy = 0;
    // Pixel i covers i to i + 1, so the mean index is moved by half a pixel to give a continuous
    // coordinate.
    double cx() const { return sx / double(area) + 0.5; }
    double cy() const { return sy / double(area) + 0.5; }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
    double fill() const { return double(area) / (double(w()) * double(h())); }
};

// 8-connected components of the ink; labels[] 0 for none, else index + 1.
std::vector<blob> components(const std::vector<uint8_t>& ink, int w, int h,
                             std::vector<int>& labels) {
    labels.assign(ink.size(), 0);
    std::vector<blob> blobs;
    std::vector<int> stack;
    for (int start = 0; start < w * h; start++) {
        if (!ink[size_t(start)] || labels[size_t(start)]) continue;
        blobs.emplace_back();
        const int label = int(blobs.size());
        // The reference stays good because blobs grows only at the next start pixel, after this
        // fill has emptied the stack.
        blob& b = blobs.back();
        stack.push_back(start);
        labels[size_t(start)] = label;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % w, y = at / w;
            b.area++;
            b.sx += x;
            b.sy += y;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int n = ny * w + nx;
                    if (ink[size_t(n)] && !labels[size_t(n)]) {
                        // Labelled when pushed, not when popped; otherwise a pixel with several
                        // ink neighbours would go on the stack repeatedly and be counted more than
                        // once in area and the sums.
                        labels[size_t(n)] = label;
                        stack.push_back(n);
                    }
                }
        }
    }
    return blobs;
}

struct point {
    double x, y;
};

// Finders: a ring holding one solid square at its centre, three sevenths of
// its size.
std::vector<point> find_finders(const std::vector<blob>& blobs, const std::vector<int>& labels,
                                int w) {
    std::vector<point> found;
    for (size_t i = 0; i < blobs.size(); i++) {
        const blob& c = blobs[i];
        // Drops specks and thin or ragged shapes before the search for a ring; the centre square
        // should nearly fill its box, and 0.45 leaves room for a square turned or blurred.
        if (c.area < 12 || c.fill() < 0.45) continue;
        // The ring: the first other ink left of the centre square.
        const int y = int(c.cy());
        // Walks left from the square along its middle row for at most three of its widths. The
        // square's own label is passed over, so a ragged left edge does not end the search.
        int ring = 0;
        for (int x = c.x0 - 1; x >= 0 && x >= c.x0 - 3 * c.w(); x--) {
            const int l = labels[size_t(y) * size_t(w) + size_t(x)];
            if (l && l != int(i) + 1) {
                ring = l;
                break;
            }
        }
        if (!ring) continue;
        const blob& r = blobs[size_t(ring - 1)];
        const double size = std::max(r.w(), r.h());
        // For a ring one seventh of its size thick, the areas are 24 to 9, a ratio of 2.67, and
        // side is 3/7 or 0.43. The limits lie well to both sides of these, as blur and the ink
        // threshold thicken or thin the shapes.
        const double ratio = double(r.area) / double(c.area);
        const double side = double(std::max(c.w(), c.h())) / size;
        if (ratio < 1.2 || ratio > 6 || side < 0.25 || side > 0.65) continue;
        if (std::hypot(r.cx() - c.cx(), r.cy() - c.cy()) > 0.12 * size) continue;
        // The ring's box must enclose the square's strictly on all four sides, which rules out a
        // neighbouring stroke that merely stands to the left.
        if (r.x0 >= c.x0 || r.x1 <= c.x1 || r.y0 >= c.y0 || r.y1 <= c.y1) continue;
        if (double(r.w()) / r.h() < 0.6 || double(r.w()) / r.h() > 1.6) continue;
        found.push_back({(r.cx() + c.cx()) / 2, (r.cy() + c.cy()) / 2});
    }
    return found;
}

// Solves the n x n system a x = b in place (partial pivoting); false when
// singular.
bool solve(std::vector<double>& a, std::vector<double>& b, int n) {
    // Gauss-Jordan: each column is cleared above and below its pivot, so no back substitution is
    // needed and the last loop only divides by the diagonal. Afterwards b holds x and a is
    // destroyed.
    for (int col = 0; col < n; col++) {
        int pivot = col;
        for (int r = col + 1; r < n; r++)
            if (std::fabs(a[size_t(r * n + col)]) > std::fabs(a[size_t(pivot * n + col)]))
                pivot = r;
        // The limit is absolute, so it only means something when the entries are of moderate size;
        // fit_homography scales its points before it calls this.
        if (std::fabs(a[size_t(pivot * n + col)]) < 1e-12) return false;
        if (pivot != col) {
            for (int k = 0; k < n; k++) std::swap(a[size_t(col * n + k)], a[size_t(pivot * n + k)]);
            std::swap(b[size_t(col)], b[size_t(pivot)]);
        }
        for (int r = 0; r < n; r++) {
            if (r == col) continue;
            const double f = a[size_t(r * n + col)] / a[size_t(col * n + col)];
            if (f == 0) continue;
            // Starts at col because the columns before it are already zero in the pivot row.
            for (int k = col; k < n; k++) a[size_t(r * n + k)] -= f * a[size_t(col * n + k)];
            b[size_t(r)] -= f * b[size_t(col)];
        }
    }
    for (int i = 0; i < n; i++) b[size_t(i)] /= a[size_t(i * n + i)];
    return true;
}

// Grey-weighted centre of the dark shape around (x, y) within a square of
// the given half side: the weighting follows the ink's edges through the
// blur, where a threshold would move them with the light.
bool refine_centre(const sheet_picture& p, double& x, double& y, double half) {
    // x and y are both the guess and the result. They are written only at the very end, so on
    // false the caller still has its guess.
    const int x0 = std::max(0, int(x - half)), x1 = std::min(p.width - 1, int(x + half));
    const int y0 = std::max(0, int(y - half)), y1 = std::min(p.height - 1, int(y + half));
    if (x1 <= x0 || y1 <= y0) return false;
    // Paper: the brightest tenth of the square's border.
    std::vector<uint8_t> edge;
    for (int i = x0; i <= x1; i++) {
        edge.push_back(p.at(i, y0));
        edge.push_back(p.at(i, y1));
    }
    for (int j = y0; j <= y1; j++) {
        edge.push_back(p.at(x0, j));
        edge.push_back(p.at(x1, j));
    }
    // A high rank rather than the maximum, so a few glaring pixels do not set the paper's level;
    // the border is used because the shape should lie inside it.
    std::nth_element(edge.begin(), edge.begin() + long(edge.size() * 9 / 10), edge.end());
    const double paper = edge[edge.size() * 9 / 10];
    // Ink: the darkest twentieth of the square. The weight rises from 0 to 1
    // across the middle half between ink and paper, so a pixel on the edge
    // counts by how much of it is ink, and paper in a shadow not at all.
    std::vector<uint8_t> all;
    for (int j = y0; j <= y1; j++)
        for (int i = x0; i <= x1; i++) all.push_back(p.at(i, j));
    std::nth_element(all.begin(), all.begin() + long(all.size() / 20), all.end());
    const double ink = all[all.size() / 20];
    // Under 20 grey levels between paper and ink there is no shape to weigh, and span below would
    // come close to zero.
    if (paper - ink < 20) return false;
    // With paper 200 and ink 40, top is 160 and span 80: grey 160 and above weighs 0, 120 weighs
    // 0.5, 80 and below weighs 1.
    const double top = ink + (paper - ink) * 0.75, span = (paper - ink) * 0.5;
    double sw = 0, sx = 0, sy = 0;
    for (int j = y0; j <= y1; j++)
        for (int i = x0; i <= x1; i++) {
            const double weight = std::clamp((top - p.at(i, j)) / span, 0.0, 1.0);
            sw += weight;
            sx += weight * (i + 0.5);
            sy += weight * (j + 0.5);
        }
    if (sw <= 0) return false;
    x = sx / sw;
    y = sy / sw;
    return true;
}

// Mean grey of a small square around (x, y).
double mean_around(const sheet_picture& p, double x, double y, double half) {
    const int x0 = std::max(0, int(x - half)), x1 = std::min(p.width - 1, int(x + half));
    const int y0 = std::max(0, int(y - half)), y1 = std::min(p.height - 1, int(y + half));
    double s = 0;
    long n = 0;
    for (int j = y0; j <= y1; j++)
        for (int i = x0; i <= x1; i++) s += p.at(i, j), n++;
    // A square with no pixel inside the picture reads as white, so a code module mapped off the
    // picture counts as paper.
    return n ? s / double(n) : 255;
}

// Bilinear grey at continuous picture coordinates.
float grey_at(const sheet_picture& p, double x, double y) {
    // Pixel values belong to pixel centres, so half a pixel is taken off before the four
    // neighbours are chosen.
    x -= 0.5;
    y -= 0.5;
    // Stopping at width - 2 keeps ix + 1 inside the row, which needs a picture at least 2 pixels
    // each way. With the fractions clamped too, a point outside takes the value at the nearest
    // edge.
    const int ix = std::clamp(int(std::floor(x)), 0, p.width - 2);
    const int iy = std::clamp(int(std::floor(y)), 0, p.height - 2);
    const double fx = std::clamp(x - ix, 0.0, 1.0), fy = std::clamp(y - iy, 0.0, 1.0);
    const double a = p.at(ix, iy), b = p.at(ix + 1, iy), c = p.at(ix, iy + 1),
                 d = p.at(ix + 1, iy + 1);
    return float((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
}

}  // namespace

// The four vectors must be equally long, as the first one's length indexes them all. The ninth
// entry of the matrix is fixed at 1, which leaves eight unknowns; each pair of points gives two
// linear equations, so four pairs just suffice and more are averaged by least squares. out is
// written only on success.
bool fit_homography(const std::vector<double>& fx, const std::vector<double>& fy,
                    const std::vector<double>& tx, const std::vector<double>& ty,
                    page_homography& out) {
    const size_t n = fx.size();
    if (n < 4) return false;
    // Normalised coordinates keep the normal equations well conditioned.
    auto norm = [](const std::vector<double>& xs, const std::vector<double>& ys, double& mx,
                   double& my, double& s) {
        mx = std::accumulate(xs.begin(), xs.end(), 0.0) / double(xs.size());
        my = std::accumulate(ys.begin(), ys.end(), 0.0) / double(ys.size());
        double d = 0;
        for (size_t i = 0; i < xs.size(); i++) d += std::hypot(xs[i] - mx, ys[i] - my);
        d /= double(xs.size());
        // Scales the mean distance from the centre to the square root of 2. Points that all
        // coincide have no spread, and s = 1 avoids the division by zero.
        s = d > 0 ? std::sqrt(2.0) / d : 1;
    };
    double fmx, fmy, fs, tmx, tmy, ts;
    norm(fx, fy, fmx, fmy, fs);
    norm(tx, ty, tmx, tmy, ts);
    std::vector<double> ata(64, 0), atb(8, 0);
    for (size_t i = 0; i < n; i++) {
        const double x = (fx[i] - fmx) * fs, y = (fy[i] - fmy) * fs;
        const double u = (tx[i] - tmx) * ts, v = (ty[i] - tmy) * ts;
        // From u = (ax + by + c) / (gx + hy + 1), multiplied out: ax + by + c - ugx - uhy = u. The
        // second row is the same for v. The ninth column is the right-hand side.
        const double rows[2][9] = {{x, y, 1, 0, 0, 0, -u * x, -u * y, u},
                                   {0, 0, 0, x, y, 1, -v * x, -v * y, v}};
        for (const auto& r : rows)
            for (int a = 0; a < 8; a++) {
                atb[size_t(a)] += r[a] * r[8];
                for (int b = 0; b < 8; b++) ata[size_t(a * 8 + b)] += r[a] * r[b];
            }
    }
    if (!solve(ata, atb, 8)) return false;
    // H = T_to^-1 * Hn * T_from.
    const double hn[9] = {atb[0], atb[1], atb[2], atb[3], atb[4], atb[5], atb[6], atb[7], 1};
    // tf takes a source point into the normalised frame and ti takes a normalised target point
    // back out, undoing the shift and scale used in the loop above.
    const double tf[9] = {fs, 0, -fs * fmx, 0, fs, -fs * fmy, 0, 0, 1};
    const double ti[9] = {1 / ts, 0, tmx, 0, 1 / ts, tmy, 0, 0, 1};
    double tmp[9], h[9];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            tmp[r * 3 + c] = 0;
            for (int k = 0; k < 3; k++) tmp[r * 3 + c] += hn[r * 3 + k] * tf[k * 3 + c];
        }
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            h[r * 3 + c] = 0;
            for (int k = 0; k < 3; k++) h[r * 3 + c] += ti[r * 3 + k] * tmp[k * 3 + c];
        }
    // Everything is divided by h[8] next, so a vanishing or non-finite value has to stop here.
    if (!std::isfinite(h[8]) || std::fabs(h[8]) < 1e-15) return false;
    for (int i = 0; i < 9; i++) out.m[i] = h[i] / h[8];
    return true;
}

bool find_sheet_page(const sheet_picture& p, const sheet_geometry& g, found_page& out,
                     std::string& reason) {
    if (std::min(p.width, p.height) < MIN_PICTURE_SIDE) {
        reason = "too small to find the sheet's markers (" + std::to_string(p.width) + " x " +
                 std::to_string(p.height) + " pixels; at least " +
                 std::to_string(MIN_PICTURE_SIDE) + " a side)";
        return false;
    }
    const reduced_picture r = reduce(p);
    // Too dark: the paper itself is dark, little light anywhere.
    std::vector<uint8_t> sorted = r.grey;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() * 3 / 4), sorted.end());
    // The value at three quarters of the sorted greys: below 50, at least three quarters of the
    // picture is darker than 50.
    if (sorted[sorted.size() * 3 / 4] < 50) {
        reason = "too dark to find the sheet's markers";
        return false;
    }
    std::vector<int> labels;
    const std::vector<uint8_t> ink = adaptive_ink(r);
    const std::vector<blob> blobs = components(ink, r.width, r.height, labels);
    std::vector<point> finders = find_finders(blobs, labels, r.width);
    if (finders.size() < 4) {
        reason = "no sheet markers: found " + std::to_string(finders.size()) +
                 " of the 4 corner markers";
        return false;
    }
    // The corners by their place: top-left the least x + y, and so on.
    point corner[4];
    // More than four finders may have been found; taking the extreme one in each diagonal
    // direction leaves out those lying further inside.
    auto pick = [&](auto key) {
        return *std::min_element(finders.begin(), finders.end(),
                                 [&](const point& a, const point& b) { return key(a) < key(b); });
    };
    // y grows downwards, so the order is top left, bottom left (least x - y), bottom right, top
    // right (least y - x). It has to agree with the corner numbers finder_centre takes below.
    corner[0] = pick([](const point& q) { return q.x + q.y; });
    corner[1] = pick([](const point& q) { return q.x - q.y; });
    corner[2] = pick([](const point& q) { return -(q.x + q.y); });
    corner[3] = pick([](const point& q) { return q.y - q.x; });
    std::vector<double> mx, my, px, py;
    const double k = r.k;
    // Half the side of the square for refining, in full picture pixels. The distance between the
    // two top finders over the same distance in millimetres gives the scale; 0.75 of a finder to
    // each side leaves a quarter finder of paper around the marker for refine_centre to read.
    const double finder_half = [&] {
        const double across = std::hypot(corner[3].x - corner[0].x, corner[3].y - corner[0].y);
        const double page_across = PAGE_WIDTH_MM - 2 * g.margin - g.finder;
        return across / page_across * g.finder * 0.75 * k;
    }();
    for (int c = 0; c < 4; c++) {
        double x, y;
        g.finder_centre(c, x, y);
        double fx = corner[c].x * k, fy = corner[c].y * k;
        // The result may be ignored: if the refining fails, fx and fy keep the blob's centre,
        // which still serves as a corner.
        refine_centre(p, fx, fy, finder_half);
        mx.push_back(x);
        my.push_back(y);
        px.push_back(fx);
        py.push_back(fy);
    }
    // Four corners determine this first mapping exactly, so any error in one goes straight into
    // it. It only has to be good enough to predict where the row markers lie.
    page_homography h;
    if (!fit_homography(mx, my, px, py, h)) {
        reason = "no sheet markers: the corner markers do not make a page";
        return false;
    }
    // Row markers near where the corners put them.
    double scale = 0;
    {
        // Measured at the page's middle as the length of one millimetre to the right; in a tilted
        // photo the scale differs elsewhere, which the wide size limits below allow for.
        double ax, ay, bx, by;
        h.map(PAGE_WIDTH_MM / 2, PAGE_HEIGHT_MM / 2, ax, ay);
        h.map(PAGE_WIDTH_MM / 2 + 1, PAGE_HEIGHT_MM / 2, bx, by);
        scale = std::hypot(bx - ax, by - ay);  // pixels a millimetre
    }
    int row_markers = 0;
    for (int row = 0; row < g.rows; row++)
        for (int side = 0; side < 2; side++) {
            double x, y, fx, fy;
            g.row_marker_centre(row, side, x, y);
            h.map(x, y, fx, fy);
            // The nearest solid blob of about the marker's size.
            const double expect = g.row_marker * scale / k;
            const blob* best = nullptr;
            // The search radius, 0.8 of a marker in reduced pixels. It shrinks to the best
            // distance so far, so the nearest fitting blob wins.
            double best_d = expect * 0.8;
            for (const blob& b : blobs) {
                const double size = std::max(b.w(), b.h());
                if (size < expect * 0.6 || size > expect * 1.6 || b.fill() < 0.55) continue;
                // The blob's centre goes up to full pixels to meet fx and fy, and the distance
                // comes back down by k to compare with expect.
                const double d = std::hypot(b.cx() * k - fx, b.cy() * k - fy) / k;
                if (d < best_d) best_d = d, best = &b;
            }
            if (!best) continue;
            double cx = best->cx() * k, cy = best->cy() * k;
            // A row marker that cannot be refined is left out, unlike a corner, since the fit can
            // do without some of them.
            if (!refine_centre(p, cx, cy, g.row_marker * scale * 0.85)) continue;
            mx.push_back(x);
            my.push_back(y);
            px.push_back(cx);
            py.push_back(cy);
            row_markers++;
        }
    // Half of the markers are enough: with 10 rows, 10 of the 20.
    if (row_markers < g.rows) {
        reason = "no sheet markers: found " + std::to_string(row_markers) + " of the " +
                 std::to_string(2 * g.rows) + " row markers";
        return false;
    }
    // Fits again over the corners and the row markers together, replacing h, so errors in single
    // markers average out and the code strip is read with the better mapping.
    if (!fit_homography(mx, my, px, py, h)) {
        reason = "no sheet markers: the markers do not make a page";
        return false;
    }
    // The code strip: dark modules against the paper just above them.
    std::vector<uint8_t> modules(SHEET_CODE_MODULES, 0);
    std::vector<double> values(SHEET_CODE_MODULES, 0);
    double paper = 0;
    for (int i = 0; i < SHEET_CODE_MODULES; i++) {
        double x, y, fx, fy;
        g.code_module_centre(i, x, y);
        h.map(x, y, fx, fy);
        // A square half a module wide, which leaves a quarter module on each side for error in the
        // mapping before a neighbour is read.
        values[size_t(i)] = mean_around(p, fx, fy, g.code_module * scale * 0.25);
        h.map(x, y - 1.6 * g.code_module, fx, fy);
        paper += mean_around(p, fx, fy, g.code_module * scale * 0.25);
    }
    paper /= SHEET_CODE_MODULES;
    // The first and last modules serve as the dark reference, so the strip must have both printed
    // dark. With dark 40 and paper 200, a module counts as dark below 120.
    const double dark = (values.front() + values.back()) / 2;
    for (int i = 0; i < SHEET_CODE_MODULES; i++)
        modules[size_t(i)] = values[size_t(i)] < (dark + paper) / 2 ? 1 : 0;
    if (!read_sheet_code(modules, out.id, out.page)) {
        reason = "the sheet's code strip between the top corner markers does not read";
        return false;
    }
    out.to_picture = h;
    out.row_markers = row_markers;
    return true;
}

namespace {

// Where the printed border line across (x, y) lies along the page direction
// (dx, dy), in millimetres from (x, y): the darkness-weighted centre of a
// profile across it; nothing when the profile shows no line.
std::optional<double> border_offset(const sheet_picture& p, const page_homography& h, double x,
                                    double y, double dx, double dy) {
    // 61 samples over 1.2 mm lie 0.02 mm apart, and sample 30 falls exactly on the expected line.
    constexpr int STEPS = 61;
    constexpr double REACH = 0.6;  // mm either side
    float v[STEPS];
    float paper = 0;
    for (int i = 0; i < STEPS; i++) {
        const double t = -REACH + 2 * REACH * i / (STEPS - 1);
        double px, py;
        h.map(x + dx * t, y + dy * t, px, py);
        // A profile that leaves the picture is given up whole, as a cut one would pull the centre
        // to one side.
        if (px < 1 || py < 1 || px > p.width - 2 || py > p.height - 2) return std::nullopt;
        v[i] = grey_at(p, px, py);
        paper = std::max(paper, v[i]);
    }
    const float darkest = *std::min_element(v, v + STEPS);
    if (paper - darkest < 25) return std::nullopt;
    // Only the darker part of the profile has weight: with paper 210 and the darkest sample 110,
    // top is 170, so the darkest weighs 60 and samples from 170 up nothing.
    const float top = darkest + (paper - darkest) * 0.6f;
    double sw = 0, st = 0;
    for (int i = 0; i < STEPS; i++) {
        const double w = std::max(0.0f, top - v[i]);
        sw += w;
        st += w * (-REACH + 2 * REACH * i / (STEPS - 1));
    }
    if (sw <= 0) return std::nullopt;
    return st / sw;
}

// The median of what the profiles at the fractions along a side found.
double side_offset(const sheet_picture& p, const page_homography& h, double x, double y, double ax,
                   double ay, double length, double nx, double ny) {
    std::vector<double> found;
    for (double f : {0.15, 0.3, 0.4, 0.6, 0.7, 0.85})
        if (auto o = border_offset(p, h, x + ax * length * f, y + ay * length * f, nx, ny))
            found.push_back(*o);
    // With fewer than three of the six profiles, the correction is zero and the page mapping
    // stands as it is. Otherwise the median keeps one stroke crossing the border from shifting the
    // whole side.
    if (found.size() < 3) return 0;
    std::nth_element(found.begin(), found.begin() + long(found.size() / 2), found.end());
    return found[found.size() / 2];
}

}  // namespace

void sample_cell(const sheet_picture& p, const found_page& page, const sheet_geometry& g, int row,
                 int column, std::vector<float>& cells) {
    constexpr int N = 256;
    double cx0, cy0;
    g.cell_origin(row, column, cx0, cy0);
    const double c = g.cell;
    // The cell's own borders as the picture shows them correct what is left
    // of the page mapping's error at this cell.
    const page_homography& h = page.to_picture;
    // Offsets are signed along the page axes, so a positive left or right means the line lies
    // further right than mapped, and a positive top or bottom further down.
    const double left = side_offset(p, h, cx0, cy0, 0, 1, c, 1, 0);
    const double right = side_offset(p, h, cx0 + c, cy0, 0, 1, c, 1, 0);
    const double top = side_offset(p, h, cx0, cy0, 1, 0, c, 0, 1);
    const double bottom = side_offset(p, h, cx0, cy0 + c, 1, 0, c, 0, 1);
    // The cell's measured size over its nominal one: with c = 20, left = 0.1 and right = 0.3, sx
    // is 20.2 / 20 = 1.01. The inset is stretched by the same factor.
    const double sx = (c + right - left) / c, sy = (c + bottom - top) / c;
    const double x0 = cx0 + left + g.inset * sx, y0 = cy0 + top + g.inset * sy;
    const double side_x = (c - 2 * g.inset) * sx, side_y = (c - 2 * g.inset) * sy;
    const double side = (side_x + side_y) / 2;
    // Sample points per grid cell: enough that every picture pixel under it
    // is read.
    double px0, py0, px1, py1;
    page.to_picture.map(x0, y0, px0, py0);
    page.to_picture.map(x0 + side, y0 + side, px1, py1);
    // The diagonal over the square root of 2 gives the side in pixels, and over N the pixels per
    // grid cell. A side of 512 pixels gives 2, so s = 3 and nine samples are averaged per cell.
    const double pixels = std::hypot(px1 - px0, py1 - py0) / std::sqrt(2.0) / N;
    const int s = std::clamp(int(std::ceil(pixels * 1.5)), 2, 8);
    std::vector<float> grey(size_t(N) * N);
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            double sum = 0;
            for (int j = 0; j < s; j++)
                for (int i = 0; i < s; i++) {
                    const double u = x0 + side_x * (x + (i + 0.5) / s) / N;
                    const double v = y0 + side_y * (y + (j + 0.5) / s) / N;
                    double fx, fy;
                    page.to_picture.map(u, v, fx, fy);
                    sum += grey_at(p, fx, fy);
                }
            grey[size_t(x) * N + size_t(y)] = float(sum / (s * s));
        }
    // The paper: the brightest of each 32 x 32 block, smoothed between the
    // blocks' centres, divides the grey out.
    constexpr int B = 8, BS = N / B;
    float paper[B][B];
    for (int by = 0; by < B; by++)
        for (int bx = 0; bx < B; bx++) {
            std::vector<float> v;
            for (int y = by * BS; y < (by + 1) * BS; y++)
                for (int x = bx * BS; x < (bx + 1) * BS; x++)
                    v.push_back(grey[size_t(x) * N + size_t(y)]);
            // Each block has 1024 values and index 972 is taken, so a few bright specks do not
            // pass for paper. The floor of 1 keeps the later division from meeting zero.
            std::nth_element(v.begin(), v.begin() + long(v.size() * 95 / 100), v.end());
            paper[by][bx] = std::max(1.0f, v[v.size() * 95 / 100]);
        }
    // A block all ink takes the brightest of its neighbours.
    float smooth[B][B];
    // Reads paper and writes smooth, so a bright block reaches only its direct neighbours; done in
    // place, it would spread on across the grid.
    for (int by = 0; by < B; by++)
        for (int bx = 0; bx < B; bx++) {
            float best = paper[by][bx];
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    const int ny = by + dy, nx = bx + dx;
                    if (ny >= 0 && nx >= 0 && ny < B && nx < B)
                        best = std::max(best, paper[ny][nx]);
                }
            smooth[by][bx] = best;
        }
    cells.resize(size_t(N) * N);
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            // Block centres fall on whole numbers here. Cells in the outer half block are clamped
            // to the nearest centre, and ix stops at B - 2 so that ix + 1 exists.
            const double fx = std::clamp((x + 0.5) / BS - 0.5, 0.0, B - 1.0);
            const double fy = std::clamp((y + 0.5) / BS - 0.5, 0.0, B - 1.0);
            const int ix = std::min(int(fx), B - 2), iy = std::min(int(fy), B - 2);
            const double ax = fx - ix, ay = fy - iy;
            const double level = (smooth[iy][ix] * (1 - ax) + smooth[iy][ix + 1] * ax) * (1 - ay) +
                                 (smooth[iy + 1][ix] * (1 - ax) + smooth[iy + 1][ix + 1] * ax) * ay;
            // Capped at 1, since cells brighter than the paper's level carry no meaning for the
            // ink.
            cells[size_t(x) * N + size_t(y)] =
                float(std::min(1.0, grey[size_t(x) * N + size_t(y)] / level));
        }
}

namespace {

// A Gaussian blur of the sampled cells (sigma in grid cells), the noise of
// the camera and of JPEG taken out before the threshold draws the edges.
std::vector<float> smoothed(const std::vector<float>& v, double sigma) {
    constexpr int N = 256;
    // Three sigmas to each side hold nearly all of the curve's weight: sigma 1 gives a kernel of
    // 7. Sigma must be above zero.
    const int r = int(std::ceil(sigma * 3));
    std::vector<float> k(size_t(2 * r + 1));
    float total = 0;
    for (int i = -r; i <= r; i++)
        total += k[size_t(i + r)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    // Weights that sum to 1 leave even areas unchanged, so the limits in threshold_cell keep their
    // meaning after the blur.
    for (float& f : k) f /= total;
    std::vector<float> a(v.size()), b(v.size());
    // Blurs along x into a, then along y from a into b, which equals the two-dimensional blur at
    // far less work. Past the edge the outermost cell is repeated, so borders do not darken.
    for (int x = 0; x < N; x++)
        for (int y = 0; y < N; y++) {
            float s = 0;
            for (int i = -r; i <= r; i++)
                s += k[size_t(i + r)] * v[size_t(std::clamp(x + i, 0, N - 1)) * N + size_t(y)];
            a[size_t(x) * N + size_t(y)] = s;
        }
    for (int x = 0; x < N; x++)
        for (int y = 0; y < N; y++) {
            float s = 0;
            for (int i = -r; i <= r; i++)
                s += k[size_t(i + r)] * a[size_t(x) * N + size_t(std::clamp(y + i, 0, N - 1))];
            b[size_t(x) * N + size_t(y)] = s;
        }
    return b;
}

}  // namespace

void threshold_cell(const std::vector<float>& raw, cell_ink& out) {
    constexpr int N = 256;
    const std::vector<float> v = smoothed(raw, 1.0);
    // Cleared before the early return below, so an empty cell leaves no ink from an earlier use of
    // out.
    out.cells.assign(size_t(N) * N, 0);
    out.count = 0;
    out.at_border = false;
    // At least 40 dark cells are required to go on, which also means inks below is never empty.
    long dark = 0;
    for (float f : v) dark += f < 0.5f;
    // A few specks of dust are no character.
    if (dark < 40) return;
    // The ink's own level: the darkest hundredth of what is darker than half.
    std::vector<float> inks;
    for (float f : v)
        if (f < 0.5f) inks.push_back(f);
    std::nth_element(inks.begin(), inks.begin() + long(inks.size() / 100), inks.end());
    // Halfway between ink and paper at 1: ink of 0.2 gives 0.6, faint ink of 0.4 gives 0.7. Since
    // inks holds only values under 0.5, the level stays below 0.75.
    const float level = (inks[inks.size() / 100] + 1.0f) / 2;
    for (size_t i = 0; i < v.size(); i++)
        if (v[i] < level) out.cells[i] = 1, out.count++;
    // Counts ink in the two outermost rows and columns on each side, cells in the corners twice.
    // More than 12 is needed, so a stray speck at the edge does not count as crossing.
    long edge = 0;
    for (int a = 0; a < N; a++)
        for (int b : {0, 1, N - 2, N - 1})
            edge += out.cells[size_t(a) * N + size_t(b)] + out.cells[size_t(b) * N + size_t(a)];
    out.at_border = edge > 12;
}
