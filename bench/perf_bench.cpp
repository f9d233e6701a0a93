// Tracing (and fitting) every outline of a glyph, the plain way against the
// fast way: trace_outline(n) for every n with fitting that measures each
// pixel by the ring search, against one continuing scan with fitting through
// the distance map and reused segment costs. Both give the same outlines
// (tests/perf); these are their times.
#include <benchmark/benchmark.h>

#include "fit/fit.h"
#include "fit/library_rebuild.h"
#include "model/model.h"
#include "platform/surface.h"
#include "render/distance_map.h"
#include "render/measure_cache.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

enum Glyph { BUSY = 0, NOISE_50 = 1 };

void draw(int which) {
    if (which == BUSY)
        glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    else
        glyph_fixtures::draw_noise(glyph.glyph_bitmap, 1, 50);
}

void label(benchmark::State& state, int outlines) {
    state.SetLabel(state.range(0) == BUSY ? "busy glyph" : "noise 50%");
    state.counters["outlines"] = outlines;
}

void BM_PlainTraceAll(benchmark::State& state) {
    reset_model();
    draw(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        n = 0;
        while (trace_outline(int16_t(n)) != 0) ++n;
    }
    label(state, n);
}

void BM_FastTraceAll(benchmark::State& state) {
    reset_model();
    draw(int(state.range(0)));
    static OutlineScan scan;
    int n = 0;
    for (auto _ : state) {
        n = 0;
        scan.begin();
        while (scan.next() != 0) ++n;
    }
    label(state, n);
}

// The bitmap is drawn again for every round, outside the timing, so that the
// fitting of each round starts from the same contours and marks.
void redraw_untimed(benchmark::State& state) {
    state.PauseTiming();
    draw(int(state.range(0)));
    state.ResumeTiming();
}

void BM_PlainTraceAndFitAll(benchmark::State& state) {
    reset_model();
    fast_measure_enabled = false;
    int n = 0;
    for (auto _ : state) {
        redraw_untimed(state);
        n = 0;
        while (trace_outline(int16_t(n)) != 0) {
            fit_contour(contours);
            ++n;
        }
    }
    fast_measure_enabled = true;
    label(state, n);
}

void BM_FastTraceAndFitAll(benchmark::State& state) {
    reset_model();
    static OutlineScan scan;
    int n = 0;
    for (auto _ : state) {
        redraw_untimed(state);
        n = 0;
        scan.begin();
        while (scan.next() != 0) {
            fit_contour(contours);
            ++n;
        }
    }
    label(state, n);
}

// The open commands' library rebuild with fitting: tracing, fitting,
// storing and drawing the thumbnail of every outline, as the editor does it.
void BM_RebuildLibraryWithFit(benchmark::State& state) {
    reset_model();
    gfx::set_video_mode(18);
    gfx::set_viewport(0, 40, 639, 479);
    for (auto _ : state) {
        redraw_untimed(state);
        rebuild_library(true);
    }
    label(state, library.traced_index);
}

// One sync of the distance map that adds every boundary cell of a whole
// scan: the most the syncs of one scan's fits add up to.
void BM_DistanceMapSyncAfterScan(benchmark::State& state) {
    reset_model();
    draw(int(state.range(0)));
    static OutlineScan scan;
    scan.begin();
    while (scan.next() != 0) {}
    for (auto _ : state) {
        state.PauseTiming();
        // A map without marks, then the marks of a scan.
        for (uint8_t& c : glyph.glyph_bitmap) c &= CELL_INK;
        distance_map_sync();
        scan.begin();
        while (scan.next() != 0) {}
        state.ResumeTiming();
        benchmark::DoNotOptimize(distance_map_sync());
    }
    label(state, 0);
}

// The sync of an unchanged bitmap: what every fit of an outline pays.
void BM_DistanceMapSyncUnchanged(benchmark::State& state) {
    reset_model();
    draw(int(state.range(0)));
    static OutlineScan scan;
    scan.begin();
    while (scan.next() != 0) {}
    distance_map_sync();
    for (auto _ : state) benchmark::DoNotOptimize(distance_map_sync());
    label(state, 0);
}

BENCHMARK(BM_PlainTraceAll)->Arg(BUSY)->Arg(NOISE_50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastTraceAll)->Arg(BUSY)->Arg(NOISE_50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTraceAndFitAll)->Arg(BUSY)->Arg(NOISE_50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastTraceAndFitAll)->Arg(BUSY)->Arg(NOISE_50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildLibraryWithFit)->Arg(BUSY)->Arg(NOISE_50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DistanceMapSyncAfterScan)->Arg(BUSY)->Arg(NOISE_50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DistanceMapSyncUnchanged)->Arg(BUSY)->Arg(NOISE_50)->Unit(benchmark::kMicrosecond);

}  // namespace
