// The undo history of 500 steps of a 27-contour glyph (zenhei-9750, traced
// and fitted whole): point moves, insertions and deletions on every contour
// in turn, a walk between them, stores into the library and contours added
// and deleted. Reports the history's bytes (the target: under 20 MB) and the
// time of an edit with its commit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "model/contour_edits.h"
#include "model/glyph.h"
#include "model/history.h"
#include "model/library_store.h"
#include "model/model.h"
#include "pipeline/font_build.h"
#include "pipeline/glyph_outlines.h"

namespace {

bool load_glyph() {
    FILE* f = std::fopen(GLYPHED_SOURCE_DIR "/tests/golden/glyphs/zenhei-9750.dm", "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    if (!read_dot_matrix_bytes(bytes)) return false;
    set_glyph_contours(trace_glyph_outlines(true));
    return whole_glyph.contours.size() == 27;
}

// Edit k of the session.
void edit(int k) {
    const int16_t n = int16_t(1 + (k / 5) % library.traced_count);
    if (library.traced_index != n) {
        keep_work_contour_in_glyph();
        load_glyph_contour(n);
        history_commit();  // a walk: no step
    }
    const int16_t p = int16_t(3 * ((k * 7) % (contours.work_len / 3)));
    switch (k % 25) {
        case 5:
            insert_point_after(p, uint8_t(k % 250), uint8_t(k % 200));
            break;
        case 10:
            if (contours.work_len > 9) delete_point_at(p);
            break;
        case 15:
            library.lib_index = int16_t(1 + k % STORE_SLOT_LIMIT);
            library.lib_count = STORE_SLOT_LIMIT;
            store_contour();
            break;
        case 20:
            add_glyph_contour(uint8_t(k % 200), 20);
            break;
        case 24:
            if (library.traced_count > 27) delete_glyph_contour();
            break;
        default:
            move_point_to(p, uint8_t((k * 13) % 256), uint8_t((k * 5) % 256));
            break;
    }
    history_commit();
}

void BM_HistoryOf500Edits(benchmark::State& state) {
    reset_model();
    if (!load_glyph()) {
        state.SkipWithError("zenhei-9750.dm is not the 27-contour glyph");
        return;
    }
    library.contour_source = SRC_TRACED;
    load_glyph_contour(1);
    size_t bytes = 0, steps = 0;
    for (auto _ : state) {
        history_reset();
        // An edit that changes nothing (a refused store) is no step.
        for (int k = 0; history_undo_steps() < 500; ++k) edit(k);
        bytes = history_bytes();
        steps = history_undo_steps();
    }
    state.counters["steps"] = double(steps);
    state.counters["history_MB"] = double(bytes) / (1 << 20);
    state.SetItemsProcessed(int64_t(state.iterations()) * 500);
}

BENCHMARK(BM_HistoryOf500Edits)->Unit(benchmark::kMillisecond);

}  // namespace
