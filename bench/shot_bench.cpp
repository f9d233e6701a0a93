// A headless shot: the editor's screen after opening the busy glyph (drawn by
// the real editor into a shot, read back into the screen) written as PNG.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/png_shot.h"
#include "platform/surface.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

void BM_HeadlessShot(benchmark::State& state) {
    test_support::TempDir dir("glyphed-shot-bench");
    const std::string shot = dir.str() + "/busy.png";
    headless::write_file(dir.str() + "/s.script", "shot " + shot + "\nkey q\n");
    headless::run_program(GLYPHED_BIN, {"--headless", "--script", dir.str() + "/s.script",
                                        GLYPHED_SOURCE_DIR "/examples/busy.dm"});
    const std::vector<uint8_t> px = headless::read_shot(shot);
    gfx::set_video_mode(18);
    if (px.size() != size_t(gfx::WIDTH) * gfx::HEIGHT) {
        state.SkipWithError("no shot of the busy glyph");
        return;
    }
    for (int y = 0; y < gfx::HEIGHT; ++y)
        for (int x = 0; x < gfx::WIDTH; ++x) {
            gfx::set_colour(px[size_t(y) * gfx::WIDTH + size_t(x)]);
            gfx::set_pixel(x, y);
        }
    const std::string out = dir.str() + "/out.png";
    for (auto _ : state) benchmark::DoNotOptimize(write_screen_png(out, nullptr));
}
BENCHMARK(BM_HeadlessShot)->Unit(benchmark::kMicrosecond);

}  // namespace
