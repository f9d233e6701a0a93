// Trace and fit every outline of the busy glyph, as glyphed-tool trace --fit
// and the open commands with curves chosen do, and one fitting window.
#include <benchmark/benchmark.h>

#include "core/model.h"
#include "fit/fit.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

void BM_TraceAndFitBusyGlyph(benchmark::State& state) {
    reset_model();
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    int points = 0;
    for (auto _ : state) {
        points = 0;
        for (int16_t n = 0; trace_outline(n) != 0; ++n) {
            fit_contour();
            points += contours.work_len / 3;
        }
        benchmark::DoNotOptimize(contours.work_len);
    }
    state.counters["fitted_points"] = points;
}
BENCHMARK(BM_TraceAndFitBusyGlyph)->Unit(benchmark::kMillisecond);

// The cost of one trial: a five-segment window of a traced outline.
void BM_MeasureWindow(benchmark::State& state) {
    reset_model();
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    trace_outline(0);
    for (auto _ : state) benchmark::DoNotOptimize(measure_window(6, 21));
}
BENCHMARK(BM_MeasureWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
