// Tracing every outline of the busy glyph the way the open commands do:
// trace_outline(0), trace_outline(1), ... until one returns 0, each call
// following all outlines before its own again.
#include <benchmark/benchmark.h>

#include "model/model.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

void BM_TraceAllOutlinesOfBusyGlyph(benchmark::State& state) {
    reset_model();
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    int16_t outlines = 0;
    for (auto _ : state) {
        int16_t n = 0;
        while (trace_outline(n) != 0) ++n;
        outlines = n;
        benchmark::DoNotOptimize(contours.work_len);
    }
    state.counters["outlines"] = outlines;
}
BENCHMARK(BM_TraceAllOutlinesOfBusyGlyph)->Unit(benchmark::kMicrosecond);

// One call for the last outline: the single retrace load_contour pays.
void BM_TraceLastOutlineOfBusyGlyph(benchmark::State& state) {
    reset_model();
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    for (auto _ : state) benchmark::DoNotOptimize(trace_outline(13));
}
BENCHMARK(BM_TraceLastOutlineOfBusyGlyph)->Unit(benchmark::kMicrosecond);

}  // namespace
