#include "pipeline/picture_glyph.h"

#include <algorithm>
#include <cstring>

int fine_grid_for(const FrameQuad& frame, int given) {
    if (given > 0) return given;
    return std::clamp(frame_resolution(frame), FINE_GRID_MIN, FINE_GRID_DEFAULT_MAX);
}

bool read_picture_cells(FILE* file, const PictureGlyphOptions& o, int& grid,
                        std::vector<uint8_t>& ink, std::string& error, std::vector<float>* values,
                        float* level) {
    GreyPicture picture;
    if (!read_grey_picture(file, picture, error)) return false;
    const double full_w = double(picture.width) * picture.reduce;
    const double full_h = double(picture.height) * picture.reduce;
    FrameQuad frame = o.corners;
    if (o.has_corners) {
        for (int i = 0; i < 4; ++i)
            if (!(frame.x[i] >= 0 && frame.y[i] >= 0 && frame.x[i] <= full_w &&
                  frame.y[i] <= full_h)) {
                error = "corner " + std::to_string(i) + " lies outside the picture";
                return false;
            }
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
    sample_frame(picture, h, grid, cells);
    CellThreshold how = o.threshold;
    how.one_bit = picture.one_bit;
    threshold_cells(std::move(cells), grid, how, ink, values, level);
    return true;
}

bool trace_picture_glyph(FILE* file, const PictureGlyphOptions& o, PictureGlyph& out,
                         std::string& error) {
    out = PictureGlyph{};
    std::vector<uint8_t> ink;
    std::vector<float> values;
    float level = 0;
    int grid = o.grid;
    if (!read_picture_cells(file, o, grid, ink, error, &values, &level)) return false;
    out.grid = grid;
    // Specks under a dot-matrix cell's area and a half are left out.
    const double per_cell = double(grid) / 256.0;
    const long long min_cells = std::max(2LL, (long long)(1.5 * per_cell * per_cell + 0.5));
    const CellTrace traced = trace_cells(ink, grid, min_cells);
    out.small_pieces = traced.small_pieces;
    const double scale = 256.0 / grid;
    for (const CellBoundary& b : traced.boundaries)
        out.outlines.push_back(o.smooth
                                   ? smooth_boundary(b, grid, scale, o.smoothing, {&values, level})
                                   : boundary_polygon(b, scale));
    return true;
}

void picture_cells_to_bitmap(const std::vector<uint8_t>& ink, uint8_t* bitmap) {
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            bitmap[x * 256 + y] = ink[size_t(y) * 256 + size_t(x)] ? 1 : 0;
}
