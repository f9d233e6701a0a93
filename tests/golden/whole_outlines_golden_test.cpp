// The whole trace of every golden glyph against the plain trace: an outline
// neither store of the tracing cuts is the same outline, traced and fitted,
// in the same place of the order; a cut one is longer and starts with the
// plain trace's points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fit/fit.h"
#include "fit/outline_fits.h"
#include "image/matrix_reader.h"
#include "model/model.h"
#include "perf/perf_fixtures.h"
#include "support/editor_test.h"
#include "trace/trace.h"

namespace {

namespace fs = std::filesystem;

long overflow_reports = 0;
void count_overflows(long count) { overflow_reports += count; }

struct Glyph {
    std::string name;
    std::vector<uint8_t> cells;
};

std::vector<Glyph> golden_glyphs() {
    std::vector<Glyph> all;
    const fs::path dir = fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden" / "glyphs";
    std::vector<fs::path> files = {fs::path(GLYPHED_SOURCE_DIR) / "examples" / "busy.dm"};
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dm") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        Glyph g{f.stem().string(), std::vector<uint8_t>(GLYPH_CELLS)};
        FILE* in = std::fopen(f.c_str(), "rb");
        if (!in || read_matrix(in, g.cells.data()) != MatrixRead::Ok) ADD_FAILURE() << f;
        if (in) std::fclose(in);
        all.push_back(std::move(g));
    }
    for (const perf_test::Case& c : perf_test::cases()) {
        Glyph g{c.name, std::vector<uint8_t>(GLYPH_CELLS)};
        c.draw(g.cells.data());
        all.push_back(std::move(g));
    }
    return all;
}

// Which outlines of glyph_bitmap the plain trace cuts: longer than the work
// contour or than the chain store.
std::vector<bool> cut_outlines(const std::vector<uint8_t>& cells) {
    std::vector<bool> cut;
    std::memcpy(glyph.glyph_bitmap, cells.data(), GLYPH_CELLS);
    for (int16_t n = 0;; ++n) {
        overflow_reports = 0;
        const int16_t len = trace_outline(n);
        if (len == 0) return cut;
        cut.push_back(len == MAX_CONTOUR_BYTES || overflow_reports != 0);
    }
}

// The whole outline is the plain one but for points the plain trace wrapped
// across the grid (a coordinate just below 0 or past 255 stored in a byte),
// which the whole trace keeps on the edge.
bool kept_on_edge(const std::vector<control_point>& whole,
                  const std::vector<control_point>& plain) {
    if (whole.size() != plain.size()) return false;
    bool any = false;
    auto same = [&any](uint8_t w, uint8_t p) {
        if (w == p) return true;
        any = true;
        return (w == 0 && p >= 250) || (w == 255 && p <= 5);
    };
    for (size_t i = 0; i < whole.size(); ++i)
        if (whole[i].kind != plain[i].kind || !same(whole[i].x, plain[i].x) ||
            !same(whole[i].y, plain[i].y))
            return false;
    return any;
}

std::vector<control_point> points_of(const FittedOutline& o) {
    const auto* p = reinterpret_cast<const control_point*>(o.points());
    return {p, p + o.len / 3};
}

// Twice the signed area through the points: positive for a hole, which
// runs clockwise on the screen.
long hole_area(const std::vector<control_point>& c) {
    long sum = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const control_point& a = c[i];
        const control_point& b = c[(i + 1) % c.size()];
        sum += long(a.x) * b.y - long(b.x) * a.y;
    }
    return sum;
}

TEST(WholeOutlinesOnGoldens, AgreeWithThePlainTraceWhereItCutsNothing) {
    reset_model();
    set_chain_overflow_report(count_overflows);
    int cut_count = 0, kept = 0, on_edge = 0;
    for (const Glyph& g : golden_glyphs()) {
        std::vector<bool> cut = cut_outlines(g.cells);
        for (bool fit : {false, true}) {
            SCOPED_TRACE(g.name + (fit ? " fitted" : ""));
            std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
            const std::vector<FittedOutline> plain = trace_and_fit_outlines(fit, 1);
            std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
            overflow_reports = 0;
            const std::vector<std::vector<control_point>> whole =
                trace_and_fit_whole_outlines(fit, 4);
            EXPECT_EQ(overflow_reports, 0);
            ASSERT_EQ(plain.size(), cut.size());
            // Holes the plain scan passes by come after its outlines.
            ASSERT_GE(whole.size(), plain.size());
            for (size_t i = plain.size(); i < whole.size(); ++i)
                EXPECT_GT(hole_area(whole[i]), 0) << "outline " << i << " is no hole";
            for (size_t i = 0; i < plain.size(); ++i) {
                const std::vector<control_point> points = points_of(plain[i]);
                if (!fit && !cut[i] && kept_on_edge(whole[i], points)) {
                    // Compared no further: the fits start from other points.
                    cut[i] = true;
                    ++on_edge;
                } else if (!cut[i]) {
                    EXPECT_TRUE(whole[i] == points) << "outline " << i;
                    kept += !fit;
                } else if (!fit && !kept_on_edge(whole[i], points)) {
                    ++cut_count;
                    EXPECT_GT(whole[i].size(), points.size()) << i;
                    if (plain[i].len == MAX_CONTOUR_BYTES) {
                        EXPECT_TRUE(std::equal(points.begin(), points.end(), whole[i].begin()))
                            << i;
                    }
                }
            }
        }
    }
    set_chain_overflow_report(nullptr);
    // The goldens hold both kinds.
    EXPECT_GT(cut_count, 0);
    EXPECT_GT(kept, 100);
    EXPECT_GT(on_edge, 0);
}

// The fit in an outline's own buffer is the work contour's fit, point for
// point, on every outline of the goldens.
TEST(WholeOutlinesOnGoldens, FitInAnOwnBufferIsTheWorkContoursFit) {
    reset_model();
    set_chain_overflow_report(count_overflows);
    for (const Glyph& g : golden_glyphs()) {
        SCOPED_TRACE(g.name);
        std::memcpy(glyph.glyph_bitmap, g.cells.data(), GLYPH_CELLS);
        WholeOutlineScan scan;
        scan.begin();
        std::vector<control_point> points;
        for (int n = 0; scan.next(points); ++n) {
            if (points.size() > size_t(MAX_CONTOUR_POINTS)) continue;
            std::vector<control_point> own = points;
            fit_outline_points(own);
            std::memcpy(contours.work_contour, points.data(), points.size() * 3);
            contours.work_len = int16_t(points.size() * 3);
            fit_contour(contours);
            const auto* p = reinterpret_cast<const control_point*>(contours.work_contour);
            EXPECT_TRUE(own == std::vector<control_point>(p, p + contours.work_len / 3))
                << "outline " << n;
        }
    }
    set_chain_overflow_report(nullptr);
}

}  // namespace
