// Fits spread over worker threads give the contours of fitting each outline
// right after its step of the scan.
#include "fit/outline_fits.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "fit/fit.h"
#include "image/matrix_reader.h"
#include "model/model.h"
#include "render/measure_cache.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

namespace fs = std::filesystem;
using Contours = std::vector<std::vector<uint8_t>>;

struct Glyph {
    std::string name;
    std::vector<uint8_t> cells;
};

std::vector<Glyph> glyphs() {
    std::vector<Glyph> out;
    auto drawn = [&](const char* name, auto draw) {
        Glyph g{name, std::vector<uint8_t>(GLYPH_CELLS)};
        draw(g.cells.data());
        out.push_back(std::move(g));
    };
    drawn("busy", glyph_fixtures::draw_busy_glyph);
    drawn("noise", [](uint8_t* bm) { glyph_fixtures::draw_noise(bm, 3, 50); });
    drawn("comb", [](uint8_t* bm) {
        glyph_fixtures::clear(bm);
        glyph_fixtures::draw_comb(bm);
    });
    std::vector<fs::path> files;
    for (const auto& e :
         fs::directory_iterator(fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden" / "glyphs"))
        if (e.path().extension() == ".dm") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        Glyph g{p.stem().string(), std::vector<uint8_t>(GLYPH_CELLS)};
        FILE* f = std::fopen(p.c_str(), "rb");
        EXPECT_TRUE(f) << p;
        if (!f) continue;
        read_matrix(f, g.cells.data());
        std::fclose(f);
        out.push_back(std::move(g));
    }
    return out;
}

// Each outline fitted right after its step: the order the editor and the
// tool have always fitted in.
Contours fitted_after_each_step(const Glyph& g) {
    std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
    Contours out;
    OutlineScan scan;
    scan.begin();
    while (scan.next() != 0) {
        fit_contour(contours);
        out.emplace_back(contours.work_contour, contours.work_contour + contours.work_len);
    }
    return out;
}

Contours fitted_on_threads(const Glyph& g, int threads) {
    std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
    Contours out;
    for (const FittedOutline& o : trace_and_fit_outlines(true, threads))
        out.emplace_back(o.points(), o.points() + o.len);
    return out;
}

// The combs' diagnostics are not what these tests look at.
class OutlineFits : public ::testing::Test {
  protected:
    void SetUp() override {
        set_chain_overflow_report([](long) {});
        reset_model();
    }
    void TearDown() override { set_chain_overflow_report(nullptr); }
    const std::vector<Glyph> all = glyphs();
};

TEST_F(OutlineFits, ThreadsFitAsEachStepWould) {
    ASSERT_GE(all.size(), 28u);
    std::vector<Contours> expected;
    for (const Glyph& g : all) expected.push_back(fitted_after_each_step(g));
    // The workers keep their maps from glyph to glyph: each glyph after
    // others, with one to many threads, and with as many as each glyph is
    // worth (a long outline split).
    for (int threads : {1, 2, 3, 8, FIT_THREADS_AUTO})
        for (size_t i = 0; i < all.size(); ++i) {
            const Contours got = fitted_on_threads(all[i], threads);
            ASSERT_FALSE(got.empty()) << all[i].name;
            EXPECT_EQ(got, expected[i]) << all[i].name << " on " << threads << " threads";
        }
}

TEST_F(OutlineFits, TheEditorsMapFollowsTheBitmapAgainAfterwards) {
    // The calling thread fits on given maps too; its next fit after the
    // threaded run syncs with glyph_bitmap again.
    const Contours expected = fitted_after_each_step(all[1]);
    fitted_on_threads(all[0], 4);
    EXPECT_EQ(fitted_after_each_step(all[1]), expected);
}

TEST_F(OutlineFits, AForkedChildFitsWithWorkersOfItsOwn) {
    // The parent's workers are not in the child; the child's fits must not
    // wait for them, nor take a lock one of them held at the fork.
    const Contours expected = fitted_after_each_step(all[0]);
    ASSERT_EQ(fitted_on_threads(all[0], 4), expected);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // a hang fails the test instead of blocking it
        bool same = true;
        for (int round = 0; round < 3; ++round)
            same = same && fitted_on_threads(all[0], 4) == expected;
        // Its own workers: threads beside this one.
        size_t threads = 0;
        for ([[maybe_unused]] const auto& t : fs::directory_iterator("/proc/self/task")) ++threads;
        _exit(!same ? 1 : threads < 2 ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(OutlineFits, TracingAloneAndThePlainMeasureKeepTheScanOrder) {
    const Glyph& g = all[0];  // the busy glyph
    std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
    Contours traced;
    for (int16_t n = 0; trace_outline(n) != 0; ++n)
        traced.emplace_back(contours.work_contour, contours.work_contour + contours.work_len);
    std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
    Contours got;
    for (const FittedOutline& o : trace_and_fit_outlines(false, 4))
        got.emplace_back(o.points(), o.points() + o.len);
    EXPECT_EQ(got, traced);

    fast_measure_enabled = false;
    const Contours plain = fitted_after_each_step(g);
    EXPECT_EQ(fitted_on_threads(g, 4), plain);
    fast_measure_enabled = true;
    EXPECT_EQ(fitted_on_threads(g, 4), plain);
}

}  // namespace
