// One step forward through the traced set of the 50 % noise field (891
// outlines) to outline k, going on with the scan (trace_outline_stepping),
// against trace_outline(k - 1), which starts the scan again: the step's cost
// should not grow with k.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "model/model.h"
#include "platform/console.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

void BM_TracedStepForward(benchmark::State& state) {
    reset_model();
    glyph_fixtures::draw_noise(glyph.glyph_bitmap, 1, 50);
    static TracedSteps steps;
    const int16_t k = int16_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        trace_outline_stepping(steps, int16_t(k - 2));  // the set shows outline k - 1
        state.ResumeTiming();
        benchmark::DoNotOptimize(trace_outline_stepping(steps, int16_t(k - 1)));
    }
}

void BM_TraceOutlineFromStart(benchmark::State& state) {
    reset_model();
    glyph_fixtures::draw_noise(glyph.glyph_bitmap, 1, 50);
    const int16_t k = int16_t(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(trace_outline(int16_t(k - 1)));
}

// Each round places the set at k - 1 untimed (a scan from the start), so the
// rounds are few.
BENCHMARK(BM_TracedStepForward)
    ->Arg(2)
    ->Arg(100)
    ->Arg(450)
    ->Arg(890)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceOutlineFromStart)
    ->Arg(2)
    ->Arg(100)
    ->Arg(450)
    ->Arg(890)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
