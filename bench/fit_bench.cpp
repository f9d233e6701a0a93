// Trace and fit every outline of the busy glyph, as glyphed-tool trace --fit
// and the open commands with curves chosen do, and one fitting window.
#include <benchmark/benchmark.h>

#include "fit/fit.h"
#include "model/model.h"
#include "render/measure_cache.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

// Argument 1: with the distance map and reused segment costs; 0: every
// pixel measured by the ring search.
void BM_TraceAndFitBusyGlyph(benchmark::State& state) {
    fast_measure_enabled = state.range(0) != 0;
    reset_model();
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    int points = 0;
    for (auto _ : state) {
        points = 0;
        for (int16_t n = 0; trace_outline(n) != 0; ++n) {
            fit_contour(contours);
            points += contours.work_len / 3;
        }
        benchmark::DoNotOptimize(contours.work_len);
    }
    state.counters["fitted_points"] = points;
    fast_measure_enabled = true;
}
BENCHMARK(BM_TraceAndFitBusyGlyph)->ArgName("fast")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The cost of one trial: a five-segment window of a traced outline.
void BM_MeasureWindow(benchmark::State& state) {
    reset_model();
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    trace_outline(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(measure_window({contours.work_contour, contours.work_len}, 6, 21));
}
BENCHMARK(BM_MeasureWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
