// glyphed-tool font's own work over 1,000 dot-matrix inputs (the fixture
// glyphs over and over, each under a code point of its own): every source
// read, traced whole (fitted or not), placed on the ink's edge and written
// into one .ufo, synced once. fontmake's compile of that UFO is timed
// apart, since it is another program's time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/font_build.h"
#include "fontfile/ufo_writer.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int INPUTS = 1000;

// The inputs, made once: u4E00.dm, u4E01.dm, ... copies of the fixtures.
struct inputs {
    test_support::TempDir dir{"glyphed-font-bench"};
    std::vector<std::string> sources;
    inputs() {
        std::vector<fs::path> fixtures;
        for (const auto& e :
             fs::directory_iterator(std::string(GLYPHED_SOURCE_DIR) + "/tests/golden/glyphs"))
            if (e.path().extension() == ".dm") fixtures.push_back(e.path());
        fixtures.push_back(std::string(GLYPHED_SOURCE_DIR) + "/examples/busy.dm");
        std::sort(fixtures.begin(), fixtures.end());
        for (int i = 0; i < INPUTS; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "u%04X.dm", 0x4E00 + i);
            sources.push_back(dir.file(name));
            fs::copy_file(fixtures[size_t(i) % fixtures.size()], sources.back());
        }
    }
};

inputs& the_inputs() {
    static inputs in;
    return in;
}

bool build(const std::vector<std::string>& sources, bool fit, const std::string& ufo) {
    build_options o;
    o.fit = fit;
    std::vector<ufo_glyph> glyphs;
    std::string error;
    if (!collect_glyphs(sources, o, glyphs, error) ||
        !write_ufo(ufo, glyphs, ufo_settings{}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

// A new .ufo of the 1,000 glyphs (arg 1: fitted).
void BM_Font1000DotMatrixIntoNewUfo(benchmark::State& state) {
    inputs& in = the_inputs();
    const std::string ufo = in.dir.file("new.ufo");
    for (auto _ : state) {
        if (!build(in.sources, state.range(0) != 0, ufo)) state.SkipWithError("font failed");
        state.PauseTiming();
        fs::remove_all(ufo);
        state.ResumeTiming();
    }
    state.counters["glyphs"] = INPUTS;
}
BENCHMARK(BM_Font1000DotMatrixIntoNewUfo)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The 1,000 glyphs again into the .ufo that holds them, in an update of
// the whole folder. Arg 0: they come out as they were (their files stay);
// arg 1: every one changes (traced with and without fitting in turn), so
// the old files are freed as well.
void BM_Font1000DotMatrixUpdatingUfo(benchmark::State& state) {
    inputs& in = the_inputs();
    const std::string ufo = in.dir.file("update.ufo");
    const bool change = state.range(0) != 0;
    bool fit = false;
    if (!build(in.sources, fit, ufo)) state.SkipWithError("font failed");
    for (auto _ : state) {
        if (change) fit = !fit;
        if (!build(in.sources, fit, ufo)) state.SkipWithError("font failed");
    }
    fs::remove_all(ufo);
}
BENCHMARK(BM_Font1000DotMatrixUpdatingUfo)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// fontmake's own time to compile the 1,000-glyph UFO into an .otf.
void BM_FontmakeCompiles1000GlyphUfo(benchmark::State& state) {
    inputs& in = the_inputs();
    const char* path = std::getenv("PATH");
    const std::string fontmake = find_on_path("fontmake", path ? path : "");
    if (fontmake.empty()) {
        state.SkipWithError("fontmake is not installed");
        return;
    }
    const std::string ufo = in.dir.file("compile.ufo"), otf = in.dir.file("compile.otf");
    if (!build(in.sources, false, ufo)) state.SkipWithError("font failed");
    for (auto _ : state) {
        fontmake_result r = run_fontmake(fontmake, ufo, otf, true);
        if (!r.ok) state.SkipWithError(r.messages.c_str());
    }
}
BENCHMARK(BM_FontmakeCompiles1000GlyphUfo)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
