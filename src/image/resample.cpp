#include "image/resample.h"

#include <cmath>
#include <cstring>

ResampleTables resample_tables;

namespace {

// floor(v + 0.5) kept to its low 16 bits: a shift entry wraps like a 16-bit
// store of the rounded value. Every v reaching here is finite and well
// inside the 64-bit range (at most 1000 steps of 65,535 * 256).
int16_t round_to_16(double v) { return int16_t(uint16_t(int64_t(std::floor(v + 0.5)))); }

void build_shift_tables(const Frame& f, ResampleTables& t) {
    const double s_left = double(f.x[1] - f.x[0]) / double(f.y[1] - f.y[0]);
    const double s_top = double(f.y[3] - f.y[0]) / double(f.x[3] - f.x[0]);
    const double step_a = s_left * 256.0, step_b = s_top * 256.0;
    // Summed step by step, not multiplied out: the rounding of the running
    // sums decides entries that lie on a half.
    double a = 0.0, b = 0.0;
    for (int i = 0; i < RESAMPLE_TABLE_SIZE; ++i) {
        t.x_shift[i] = round_to_16(a);
        a += step_a;
        t.y_shift[i] = round_to_16(b);
        b += step_b;
    }
}

void build_cell_maps(ResampleTables& t) {
    std::memset(t.column_hits, 0, sizeof t.column_hits);
    std::memset(t.row_hits, 0, sizeof t.row_hits);
    for (int i = 0; i < RESAMPLE_TABLE_SIZE; ++i) {
        t.cell_of_column[i] = int16_t(int32_t(i) * 256 / t.width);
        t.cell_of_row[i] = int16_t(int32_t(i) * 256 / t.height);
        if (t.cell_of_column[i] < 256) ++t.column_hits[t.cell_of_column[i]];
        if (t.cell_of_row[i] < 256) ++t.row_hits[t.cell_of_row[i]];
    }
}

}  // namespace

const char* describe_frame_check(FrameCheck check) {
    switch (check) {
        case FrameCheck::Ok:
            return "ok";
        case FrameCheck::BoxSize:
            return "the box from corner 0 to corner 2 must be 1 to 999 pixels wide and high";
        case FrameCheck::FlatEdge:
            return "corners 0 and 1 share a row or corners 0 and 3 share a column";
        case FrameCheck::StraightSize:
            return "the straightened frame must be 8 to 1000 pixels wide and high";
        case FrameCheck::OutsidePicture:
            return "the frame reaches outside the picture";
    }
    return "unknown";
}

FrameCheck check_frame(const ScanFile& scan, const Frame& f) {
    ResampleTables& t = resample_tables;
    const int box_w = f.x[2] - f.x[0], box_h = f.y[2] - f.y[0];
    if (box_w <= 0 || box_h <= 0 || box_w >= RESAMPLE_TABLE_SIZE || box_h >= RESAMPLE_TABLE_SIZE)
        return FrameCheck::BoxSize;
    if (f.y[1] == f.y[0] || f.x[3] == f.x[0]) return FrameCheck::FlatEdge;
    build_shift_tables(f, t);
    const int w = f.x[2] - round_shift(t.x_shift[box_h]) - f.x[0];
    const int h = f.y[2] - round_shift(t.y_shift[box_w]) - f.y[0];
    // Below 8 the 16-bit cell maps wrap negative (999 * 256 / 7 > 32767);
    // above 1000 a straightened column would index past the tables.
    if (w <= 7 || h <= 7 || w > RESAMPLE_TABLE_SIZE || h > RESAMPLE_TABLE_SIZE)
        return FrameCheck::StraightSize;
    t.width = int16_t(w);
    t.height = int16_t(h);
    build_cell_maps(t);
    if (f.x[0] < 0 || f.y[0] < 0 || f.x[2] > scan.row_bits || f.y[2] > scan.image_height)
        return FrameCheck::OutsidePicture;
    return FrameCheck::Ok;
}

FrameCheck resample_scan(const ScanFile& scan, const Frame& f, uint8_t* bitmap) {
    const FrameCheck check = check_frame(scan, f);
    if (check != FrameCheck::Ok) return check;
    const ResampleTables& t = resample_tables;
    const int x0 = f.x[0], y0 = f.y[0], x2 = f.x[2], y2 = f.y[2];

    // Each cell counts its ink pixels (8-bit) until the decision below.
    std::memset(bitmap, 0, 65536);
    seek_image_row(scan, y2 - 1);
    for (int y = y2 - 1; y >= y0; --y) {
        read_next_row(scan);
        const int16_t left = round_shift(t.x_shift[y - y0]);
        for (int x = x0; x < x2; ++x) {
            if (!row_pixel(row_buffer, x)) continue;
            const int u = x - left - x0;
            const int v = y - round_shift(t.y_shift[x - x0]) - y0;
            if (u < 0 || v < 0 || u >= t.width || v >= t.height) continue;
            uint8_t& cell = bitmap[t.cell_of_column[u] * 256 + t.cell_of_row[v]];
            cell = uint8_t(cell + 1);
        }
    }

    // Ink when more than half of the pixel positions of the cell are ink; a
    // tie is no ink.
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const int16_t threshold = int16_t(int16_t(t.column_hits[x] * t.row_hits[y]) >> 1);
            uint8_t& cell = bitmap[x * 256 + y];
            cell = cell > threshold ? 1 : 0;
        }
    return FrameCheck::Ok;
}
