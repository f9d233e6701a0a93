// In-process tracing and fitting of each glyph against potrace's library
// tracing the same bitmap (potrace_trace with its default parameters), glyph
// by glyph, in paired rounds: each round times a batch of our runs and then a
// batch of potrace's, and the figures are the medians over the rounds.
//
//   bench_vs_potrace [--rounds R] [--batch K] [--cpu C] [--threads N] [--trace-only]
//                    [--each-once] [--dump FILE] [FILE.dm ...]
//
// --each-once times every glyph once per round instead (ours over all the
// glyphs, then potrace over all of them), as a font build meets its glyphs:
// no glyph finds the caches warm from its own previous run. Each glyph's
// figure is then its median over the rounds.
//
// Without files: examples/busy.dm, every tests/golden/glyphs/*.dm and the
// perf fixtures (noise, combs). Our fits run on as many threads as the
// glyph is worth (trace_and_fit_outlines with FIT_THREADS_AUTO), or on N;
// --threads 1 fits each outline right after its step on one thread.
// --cpu pins the process to the cores C, C + 1, ... (8 of them, or N).
// --dump writes every glyph's traced and fitted outlines to FILE (the name,
// then each outline's points as kind, x, y) and times nothing: dumps of two
// builds, or of threads against --threads 1, compare byte for byte.
#include <potracelib.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model/model.h"
#include "fit/fit.h"
#include "fit/outline_fits.h"
#include "image/matrix_reader.h"
#include "perf/perf_fixtures.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Glyph {
    std::string name;
    std::vector<uint8_t> cells;  // glyph_bitmap layout, 0 or 1
};

bool load(const fs::path& path, Glyph& g) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    g.cells.assign(GLYPH_CELLS, 0);
    const bool ok = read_matrix(f, g.cells.data()) == MatrixRead::Ok;
    std::fclose(f);
    g.name = path.filename().string();
    return ok;
}

// The bitmap as potrace takes it: rows of machine words, most significant
// bit leftmost; potrace's row 0 is the bottom row of the image.
struct PotraceBitmap {
    explicit PotraceBitmap(const std::vector<uint8_t>& cells) {
        constexpr int BITS = int(8 * sizeof(potrace_word));
        words.assign(size_t(GRID_SIZE * (GRID_SIZE / BITS)), 0);
        bm.w = GRID_SIZE;
        bm.h = GRID_SIZE;
        bm.dy = GRID_SIZE / BITS;
        bm.map = words.data();
        for (int y = 0; y < GRID_SIZE; ++y)
            for (int x = 0; x < GRID_SIZE; ++x)
                if (cells[size_t(x * GRID_SIZE + y)] & 1)
                    words[size_t((GRID_SIZE - 1 - y) * bm.dy + x / BITS)] |=
                        potrace_word(1) << (BITS - 1 - x % BITS);
    }
    std::vector<potrace_word> words;
    potrace_bitmap_t bm{};
};

int fit_threads = FIT_THREADS_AUTO;  // --threads: 1 fits each outline right after its step

// What glyphed-tool trace --fit does once the file is read; with out, the
// outlines written there.
int trace_and_fit(const Glyph& g, bool fit, FILE* out = nullptr) {
    static OutlineScan scan;
    std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
    auto write = [out](const uint8_t* points, int len) {
        std::fprintf(out, "outline");
        for (int i = 0; i < len; i += 3)
            std::fprintf(out, " %d,%d,%d", points[i], points[i + 1], points[i + 2]);
        std::fprintf(out, "\n");
    };
    if (fit_threads != 1) {
        const std::vector<FittedOutline> outlines = trace_and_fit_outlines(fit, fit_threads);
        if (out)
            for (const FittedOutline& o : outlines) write(o.points(), o.len);
        return int(outlines.size());
    }
    scan.begin();
    int n = 0;
    while (scan.next() != 0) {
        if (fit) fit_contour(contours);
        if (out) write(contours.work_contour, contours.work_len);
        ++n;
    }
    return n;
}

int potrace_paths(const PotraceBitmap& pb, const potrace_param_t* param) {
    potrace_state_t* st = potrace_trace(param, &pb.bm);
    int n = 0;
    if (st && st->status == POTRACE_STATUS_OK)
        for (const potrace_path_t* p = st->plist; p; p = p->next) ++n;
    potrace_state_free(st);
    return n;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

template <class F>
double batch_us(int batch, F&& f) {
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / batch;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 21, batch = 20, cpu = -1;
    bool fit = true, each_once = false;
    const char* dump = nullptr;
    std::vector<Glyph> glyphs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--rounds" || a == "--batch" || a == "--cpu" || a == "--threads") &&
            i + 1 < argc) {
            const int v = std::atoi(argv[++i]);
            (a == "--rounds"  ? rounds
             : a == "--batch" ? batch
             : a == "--cpu"   ? cpu
                              : fit_threads) = v;
        } else if (a == "--trace-only") {
            fit = false;
        } else if (a == "--each-once") {
            each_once = true;
        } else if (a == "--dump" && i + 1 < argc) {
            dump = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(
                stderr,
                "usage: bench_vs_potrace [--rounds R] [--batch K] [--cpu C] "
                "[--threads N] [--trace-only] [--each-once] [--dump FILE] [FILE.dm ...]\n");
            return 2;
        } else {
            Glyph g;
            if (!load(a, g)) {
                std::fprintf(stderr, "bench_vs_potrace: %s: not a dot-matrix file\n", a.c_str());
                return 1;
            }
            glyphs.push_back(std::move(g));
        }
    }
    if (rounds < 1 || batch < 1) return 2;
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        // The fit's threads get a core each: up to 8 of them by default.
        const int cores = fit_threads == FIT_THREADS_AUTO ? 8 : fit_threads;
        for (int c = cpu; c < cpu + cores; ++c) CPU_SET(c, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) std::perror("sched_setaffinity");
    }
    if (glyphs.empty()) {
        const fs::path root = GLYPHED_SOURCE_DIR;
        Glyph g;
        if (load(root / "examples" / "busy.dm", g)) glyphs.push_back(g);
        std::vector<fs::path> golden;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root / "tests" / "golden" / "glyphs", ec))
            if (e.path().extension() == ".dm") golden.push_back(e.path());
        std::sort(golden.begin(), golden.end());
        for (const fs::path& p : golden)
            if (load(p, g)) glyphs.push_back(g);
        for (const perf_test::Case& c : perf_test::cases()) {
            const std::string name = c.name;
            if (name.rfind("noise_50", 0) != 0 && name.find("comb") == std::string::npos) continue;
            Glyph f{name, std::vector<uint8_t>(GLYPH_CELLS)};
            c.draw(f.cells.data());
            glyphs.push_back(f);
        }
    }

    set_chain_overflow_report([](long) {});  // the combs' diagnostics are not timed output
    reset_model();
    if (dump) {
        FILE* out = std::fopen(dump, "w");
        if (!out) {
            std::perror(dump);
            return 1;
        }
        // Twice over the glyphs: the first glyph of a process fits on one
        // thread, and the workers' maps go on from glyph to glyph.
        for (int pass = 0; pass < 2; ++pass)
            for (const Glyph& g : glyphs) {
                std::fprintf(out, "%s\n", g.name.c_str());
                trace_and_fit(g, fit, out);
            }
        return std::fclose(out) == 0 ? 0 : 1;
    }
    potrace_param_t* param = potrace_param_default();
    std::printf("%-24s %8s %8s %10s %12s %7s\n", "glyph", "outlines", "paths",
                fit ? "trace+fit" : "trace", "potrace_trace", "ratio");
    std::vector<double> ratios;
    std::vector<PotraceBitmap> bitmaps;
    std::vector<int> outline_counts, path_counts;
    for (const Glyph& g : glyphs) {
        bitmaps.emplace_back(g.cells);
        outline_counts.push_back(trace_and_fit(g, fit));
        path_counts.push_back(potrace_paths(bitmaps.back(), param));
    }
    std::vector<std::vector<double>> ours(glyphs.size()), theirs(glyphs.size());
    if (each_once) {
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < glyphs.size(); ++i)
                ours[i].push_back(batch_us(1, [&] { trace_and_fit(glyphs[i], fit); }));
            if (fit_threads != 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (size_t i = 0; i < glyphs.size(); ++i)
                theirs[i].push_back(batch_us(1, [&] { potrace_paths(bitmaps[i], param); }));
        }
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        for (int r = 0; r < rounds && !each_once; ++r) {
            ours[i].push_back(batch_us(batch, [&] { trace_and_fit(g, fit); }));
            // Fit workers spin for a while after a run; potrace is timed
            // once they sleep, so that they take no time from it.
            if (fit_threads != 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            theirs[i].push_back(batch_us(batch, [&] { potrace_paths(bitmaps[i], param); }));
        }
        const double o = median(ours[i]), t = median(theirs[i]);
        ratios.push_back(o / t);
        std::printf("%-24s %8d %8d %8.1f us %9.1f us %7.2f\n", g.name.c_str(), outline_counts[i],
                    path_counts[i], o, t, o / t);
        std::fflush(stdout);
    }
    potrace_param_free(param);
    if (!ratios.empty()) {
        const auto worst = std::max_element(ratios.begin(), ratios.end());
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        const double p90 = sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
        std::printf(
            "median ratio %.2f over %zu glyphs; p90 %.2f; highest %.2f (%s); %zu above 1.00\n",
            median(ratios), ratios.size(), p90, *worst,
            glyphs[size_t(worst - ratios.begin())].name.c_str(),
            size_t(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.0; })));
    }
    return 0;
}
