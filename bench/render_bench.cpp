// Drawing whole contours in each draw mode: the start-up octagon and a
// 100-point outline of short straight pieces like a traced one.
#include <benchmark/benchmark.h>

#include <cstring>

#include "model/model.h"
#include "platform/surface.h"
#include "render/contour.h"
#include "render/draw_modes.h"

namespace {

// A wobbly ring of 100 straight segments, two to six cells long.
void load_traced_like() {
    static const int8_t wobble[10] = {0, 3, -2, 4, 1, -3, 2, -1, 3, -4};
    uint8_t* c = contours.work_contour;
    // Each side has 25 points 5 cells apart and stops one step short of its corner, which is the
    // next side's first point: x runs from 60 to 180, then side 1 starts at 185.
    for (int i = 0; i < 100; ++i) {
        // Integer walk around a square-ish ring of side about 120.
        const int side = i / 25, t = i % 25;
        int x = 0, y = 0;
        switch (side) {
            case 0:
                x = 60 + 5 * t;
                y = 60;
                break;
            case 1:
                x = 185;
                y = 60 + 5 * t;
                break;
            case 2:
                x = 185 - 5 * t;
                y = 185;
                break;
            default:
                x = 60;
                y = 185 - 5 * t;
                break;
        }
        c[3 * i] = SEG_LINE;
        // The wobble goes across the direction of travel: into x on the vertical sides, into y on
        // the others. Point 30 has side 1 and t 5, so it lies at x = 185 - 3 = 182, y = 85.
        // Coordinates stay within 56 to 189 and fit a byte.
        c[3 * i + 1] = uint8_t(x + (side % 2 ? wobble[t % 10] : 0));
        c[3 * i + 2] = uint8_t(y + (side % 2 ? 0 : wobble[t % 10]));
    }
    contours.work_len = 300;
}

// Without traced_like the contour stays as reset_model leaves it, and curves has no effect.
void setup(bool traced_like, bool curves) {
    reset_model();
    gfx::set_video_mode(18);
    gfx::set_origin(0, 40);
    gfx::set_viewport(0, 40, 639, 479);
    for (int x = 40; x < 200; ++x)
        for (int y = 40; y < 200; y += 2) glyph_cell(x, y) = CELL_INK;
    // Comes after the ink loop, because row 60 is one of the inked rows and its cells are
    // overwritten here.
    for (int x = 60; x <= 185; ++x) glyph_cell(x, 60) = CELL_TRACED;
    if (traced_like) {
        load_traced_like();
        if (curves)
            for (int i = 0; i < 300; i += 6) contours.work_contour[i] = SEG_SMOOTH_BOTH;
    }
}

void BM_DrawContour(benchmark::State& state) {
    const int16_t mode = int16_t(state.range(0));
    setup(state.range(1) != 0, state.range(2) != 0);
    for (auto _ : state) {
        draw_contour(mode, 0, contours.work_len);
        benchmark::DoNotOptimize(render_state.fit_cost);
    }
    state.SetLabel(state.range(1) ? (state.range(2) ? "100 points, half curves" : "100 lines")
                                  : "octagon");
}

// Shape 0 is the octagon, 1 the lines, 2 the half-curved ring; with four modes that makes 12 runs.
// The cast on 2 gives the braced list a single element type.
void modes(benchmark::internal::Benchmark* b) {
    for (int shape : {0, 1, 2})
        for (int mode : {int16_t(2), MODE_ERASE, MODE_MEASURE, MODE_THUMBNAIL})
            b->Args({mode, shape != 0, shape == 2});
    b->ArgNames({"mode", "traced", "curves"});
}
BENCHMARK(BM_DrawContour)->Apply(modes)->Unit(benchmark::kMicrosecond);

}  // namespace
