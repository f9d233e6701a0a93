/*
 * Turns a picture into cells of ink on a square grid, and those cells into glyph outlines in
 * 256-unit coordinates. trace_picture_glyph drives the work: read_picture_cells reads the pixels,
 * maps the frame onto the grid and thresholds it, then the boundaries of the ink are traced and
 * either smoothed or kept as polygons. The compared values and the threshold level travel with the
 * ink because the smooth fit takes them too. With more than one thread asked for, a single crew
 * serves framing, threshold and fitting.
 */
#include "pipeline/picture_glyph.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

int usable_threads() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int fine_grid_for(const FrameQuad& frame, int given) {
    // A given grid passes as it is, outside the limits too; only a chosen one is clamped, so a
    // frame resolution of 100 gives 256, 700 stays 700 and 3000 gives 1024.
    if (given > 0) return given;
    return std::clamp(frame_resolution(frame), FINE_GRID_MIN, FINE_GRID_DEFAULT_MAX);
}

bool read_picture_cells(FILE* file, const PictureGlyphOptions& o, int& grid,
                        std::vector<uint8_t>& ink, std::string& error, std::vector<float>* values,
                        float* level, Crew* crew) {
    // Only the pixels the frame's cells read (with a pixel to spare) are
    // needed; the reader may leave the rest of the picture out.
    PictureWindow window{0, 0, 0, 0};
    if (o.has_corners) {
        const auto [x0, x1] =
            std::minmax({o.corners.x[0], o.corners.x[1], o.corners.x[2], o.corners.x[3]});
        const auto [y0, y1] =
            std::minmax({o.corners.y[0], o.corners.y[1], o.corners.y[2], o.corners.y[3]});
        // Corners spanning x from 10 to 20 give a window from 8 to 22.
        window = {long(std::floor(x0 - 0.5)) - 1, long(std::floor(y0 - 0.5)) - 1,
                  long(std::floor(x1 - 0.5)) + 3, long(std::floor(y1 - 0.5)) + 3};
    }
    GreyPicture picture;
    if (!read_grey_picture(file, picture, error, o.has_corners ? &window : nullptr)) return false;
    const double full_w = double(picture.width) * picture.reduce;
    const double full_h = double(picture.height) * picture.reduce;
    FrameQuad frame = o.corners;
    if (o.has_corners) {
        // Written as a negation so that a NaN corner fails too; a corner exactly on the far edge
        // passes.
        for (int i = 0; i < 4; ++i)
            if (!(frame.x[i] >= 0 && frame.y[i] >= 0 && frame.x[i] <= full_w &&
                  frame.y[i] <= full_h)) {
                error = "corner " + std::to_string(i) + " lies outside the picture";
                return false;
            }
        // The corners are in original pixels but the picture may have been read reduced: 300 at a
        // reduction of 2 becomes 150.
        for (int i = 0; i < 4; ++i) {
            frame.x[i] = std::min(frame.x[i] / picture.reduce, double(picture.width));
            frame.y[i] = std::min(frame.y[i] / picture.reduce, double(picture.height));
        }
    } else {
        frame = whole_picture(picture.width, picture.height);
    }
    Homography h;
    const QuadCheck check = quad_homography(frame, picture.width, picture.height, h);
    if (check != QuadCheck::Ok) {
        error = describe_quad_check(check);
        return false;
    }
    // The resolution in the original picture's pixels.
    FrameQuad original = frame;
    for (int i = 0; i < 4; ++i) {
        original.x[i] *= picture.reduce;
        original.y[i] *= picture.reduce;
    }
    grid = fine_grid_for(original, grid);
    std::vector<float> cells;
    sample_frame(picture, h, grid, cells, FrameSampling::Fastest, crew);
    CellThreshold how = o.threshold;
    how.one_bit = picture.one_bit;
    how.crew = crew;
    threshold_cells(std::move(cells), grid, how, ink, values, level);
    return true;
}

bool trace_picture_glyph(FILE* file, const PictureGlyphOptions& o, PictureGlyph& out,
                         std::string& error) {
    out = PictureGlyph{};
    // The threads, started once for every stage that shares its work.
    std::unique_ptr<Crew> crew = o.threads > 1 ? std::make_unique<Crew>(o.threads) : nullptr;
    std::vector<uint8_t> ink;
    std::vector<float> values;
    float level = 0;
    int grid = o.grid;
    if (!read_picture_cells(file, o, grid, ink, error, &values, &level, crew.get())) return false;
    out.grid = grid;
    // Specks under a dot-matrix cell's area and a half are left out.
    const double per_cell = double(grid) / 256.0;
    // A grid of 1024 has 4 cells along a dot-matrix cell's side, so 1.5 * 16 + 0.5 is cut to 24
    // cells; a grid of 256 gives 2.
    const long long min_cells = std::max(2LL, (long long)(1.5 * per_cell * per_cell + 0.5));
    const CellTrace traced = trace_cells(ink, grid, min_cells);
    out.small_pieces = traced.small_pieces;
    const double scale = 256.0 / grid;
    const std::vector<CellBoundary>& bs = traced.boundaries;
    // Sized before any fit runs, so that the threads write to separate elements of a vector that
    // stays put.
    out.outlines.resize(bs.size());
    auto outline = [&](size_t i) {
        out.outlines[i] = o.smooth
                              ? smooth_boundary(bs[i], grid, scale, o.smoothing, {&values, level})
                              : boundary_polygon(bs[i], scale);
    };
    // The smooth fits of the outlines are independent of each other: with
    // a crew and work worth sharing, they share it, longest outline first,
    // each outline's fit landing in its own place.
    size_t corners = 0;
    for (const CellBoundary& b : bs) corners += b.corners.size();
    if (!crew || !o.smooth || corners < 2 * SMOOTH_CORNERS_A_THREAD || bs.size() < 2) {
        for (size_t i = 0; i < bs.size(); ++i) outline(i);
        return true;
    }
    std::vector<size_t> order(bs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return bs[a].corners.size() > bs[b].corners.size();
    });
    // Only the order of the work was sorted: order[k] leads back to the outline's own index, so
    // the result keeps the order of the traced boundaries.
    crew->run(int(order.size()), [&](int k) { outline(order[size_t(k)]); });
    return true;
}

void picture_cells_to_bitmap(const std::vector<uint8_t>& ink, uint8_t* bitmap) {
    // ink runs row by row, the bitmap column by column: cell (3, 2) is read at 515 and written at
    // 770. Both need 65536 entries.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            bitmap[x * 256 + y] = ink[size_t(y) * 256 + size_t(x)] ? 1 : 0;
}
