// The fast paths against the plain ones, byte for byte: the continuing scan
// against trace_outline(n) for every n, the distance map against the ring
// search, and fitting with the shortcuts against fitting that measures every
// pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/library_ops.h"
#include "fit/fit.h"
#include "fit/library_rebuild.h"
#include "model/model.h"
#include "perf/perf_fixtures.h"
#include "platform/console.h"
#include "platform/surface.h"
#include "render/distance_map.h"
#include "render/measure_cache.h"
#include "render/raster.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

using namespace perf_test;

// The chain-overflow diagnostic of the comb goes to a scratch stream, not
// into the test log.
class Quiet : public ::testing::Test {
  protected:
    void SetUp() override { reset_model(); }
    QuietConsole quiet;
};

class EachBitmap : public Quiet, public ::testing::WithParamInterface<Case> {
  protected:
    void draw() { GetParam().draw(glyph.glyph_bitmap); }
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Every position from 9 outside the grid to 9 beyond it: the map and the
// ring search agree; the first difference is reported.
void expect_map_matches_ring_search(const char* what) {
    distance_map_sync();
    for (int x = -9; x <= 264; ++x)
        for (int y = -9; y <= 264; ++y) {
            const int16_t ring = edge_distance_ring(int16_t(x), int16_t(y));
            const int16_t map = distance_map_lookup(int16_t(x), int16_t(y));
            if (ring != map) {
                ADD_FAILURE() << what << ": at (" << x << ", " << y << ") ring " << ring << ", map "
                              << map;
                return;
            }
        }
}

// At each outline the scan yields, the work contour and the whole bitmap are
// those trace_outline(n) leaves. trace_outline(n) runs right after each
// yield; since it leaves the same bitmap, the scan goes on unchanged.
TEST_P(EachBitmap, ContinuingScanYieldsWhatTraceOutlineGives) {
    draw();
    OutlineScan scan;
    scan.begin();
    int16_t n = 0;
    for (; scan.next() != 0; ++n) {
        const Bytes fast_outline = work_bytes();
        const Bytes fast_bitmap = bitmap_bytes();
        ASSERT_NE(trace_outline(n), 0) << "outline " << n;
        ASSERT_EQ(work_bytes(), fast_outline) << "outline " << n;
        ASSERT_TRUE(bitmap_bytes() == fast_bitmap) << "marks at outline " << n;
    }
    const Bytes fast_bitmap = bitmap_bytes();
    EXPECT_EQ(trace_outline(n), 0);
    EXPECT_TRUE(bitmap_bytes() == fast_bitmap) << "marks after the last outline";
    EXPECT_GT(n, 0);
}

// The scan keeps the work contour when no outline is left, as trace_outline
// does, and once at the end it stays there.
TEST_F(Quiet, ScanAtTheEndLeavesTheWorkContour) {
    glyph_fixtures::fill_block(glyph.glyph_bitmap, 10, 20, 4, 4);
    OutlineScan scan;
    scan.begin();
    ASSERT_EQ(scan.next(), 12);
    const Bytes outline = work_bytes();
    EXPECT_EQ(scan.next(), 0);
    EXPECT_EQ(contours.work_len, 0);
    EXPECT_EQ(Bytes(contours.work_contour, contours.work_contour + 12), outline);
    EXPECT_EQ(scan.next(), 0);
}

// The map after tracing each bitmap, with its boundaries at the grid's
// edges, against the ring search at every position.
TEST_P(EachBitmap, DistanceMapMatchesRingSearchAfterTracing) {
    draw();
    int16_t n = 0;
    while (trace_outline(n) != 0) ++n;
    expect_map_matches_ring_search(GetParam().name);
}

// The map follows any change of the bitmap: cells that become boundary
// cells, cells that stop being one, values other than 5 (which do not
// count), and a bitmap written directly without tracing.
TEST_F(Quiet, DistanceMapFollowsEveryKindOfChange) {
    uint8_t* bm = glyph.glyph_bitmap;
    expect_map_matches_ring_search("empty bitmap");

    // Boundary cells in the corners and along the edges, and the values
    // tracing never leaves (4, 7, 0x85) that must not count.
    for (int i = 0; i < 256; i += 37) {
        glyph_cell(i, 0) = CELL_TRACED;
        glyph_cell(255, i) = CELL_TRACED;
        glyph_cell(0, 255 - i) = 4;
        glyph_cell(i, 255) = 7;
    }
    glyph_cell(0, 0) = CELL_TRACED;
    glyph_cell(255, 255) = CELL_TRACED;
    glyph_cell(128, 128) = 0x85;
    EXPECT_TRUE(distance_map_sync());
    expect_map_matches_ring_search("edge cells");
    EXPECT_FALSE(distance_map_sync());  // nothing changed since

    // Only additions.
    glyph_fixtures::draw_noise(bm, 7, 3);
    for (int i = 0; i < GLYPH_CELLS; ++i) bm[i] = bm[i] ? CELL_TRACED : uint8_t(0);
    glyph_cell(255, 255) = CELL_TRACED;
    distance_map_sync();
    expect_map_matches_ring_search("sparse cells");

    // Removals and additions together.
    for (int i = 0; i < GLYPH_CELLS; i += 3) bm[i] = bm[i] == CELL_TRACED ? CELL_INK : CELL_TRACED;
    EXPECT_TRUE(distance_map_sync());
    expect_map_matches_ring_search("cells removed and added");

    std::memset(bm, 0, GLYPH_CELLS);
    EXPECT_TRUE(distance_map_sync());
    expect_map_matches_ring_search("cleared");
}

void expect_same_runs(const Outlines& plain, const Outlines& fast) {
    ASSERT_EQ(plain.outlines.size(), fast.outlines.size());
    for (size_t n = 0; n < plain.outlines.size(); ++n)
        ASSERT_EQ(plain.outlines[n], fast.outlines[n]) << "outline " << n;
    EXPECT_TRUE(plain.bitmap == fast.bitmap) << "final bitmap";
}

// Tracing and fitting every outline, the plain way and the fast way: the same
// fitted contours and the same bitmap.
TEST_P(EachBitmap, FittedOutlinesMatchThePlainPath) {
    draw();
    const Outlines plain = plain_run(true);
    draw();
    const Outlines fast = fast_run(true);
    expect_same_runs(plain, fast);
}

// Segments of all four kinds, so that the cost of a smooth segment is
// reused only with the neighbour kind its tangent reads: the busy glyph's
// outlines with kinds set in a seeded pattern, fitted both ways against the
// whole traced bitmap.
TEST_F(Quiet, FittingMixedKindsMatchesThePlainPath) {
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    const Outlines traced = plain_run(false);
    uint32_t seed = 12345;
    for (const Bytes& outline : traced.outlines) {
        Bytes start = outline;
        for (size_t i = 0; i < start.size(); i += 3) {
            seed = seed * 1103515245u + 12345u;
            start[i] = uint8_t((seed >> 16) & SEG_KIND_MASK);
        }
        Bytes results[2];
        for (bool fast : {false, true}) {
            FastMeasure mode(fast);
            std::memcpy(contours.work_contour, start.data(), start.size());
            contours.work_len = int16_t(start.size());
            fit_contour(contours);
            results[fast] = work_bytes();
        }
        ASSERT_EQ(results[0], results[1]);
    }
}

// A contour fitted with no boundary cell at all (every pixel costs 100), far
// from the one boundary there is, and with points on the grid's edges, where
// nudges are cut off.
TEST_F(Quiet, FittingFarFromAnyBoundaryAndAtTheEdgeMatchesThePlainPath) {
    const std::vector<control_point> far = {
        {SEG_LINE, 100, 100},           {SEG_LINE, 100, 140}, {SEG_SMOOTH_BOTH, 120, 150},
        {SEG_LINE, 150, 140},           {SEG_LINE, 150, 100}, {SEG_SMOOTH_FORWARD, 130, 90},
        {SEG_SMOOTH_BACKWARD, 110, 95},
    };
    const std::vector<control_point> edge = {
        {SEG_LINE, 0, 0},           {SEG_LINE, 0, 60},    {SEG_LINE, 0, 255},
        {SEG_SMOOTH_BOTH, 90, 255}, {SEG_LINE, 255, 255}, {SEG_LINE, 255, 0},
        {SEG_SMOOTH_BOTH, 120, 1},
    };
    struct Fit {
        const std::vector<control_point>* contour;
        void (*draw)(uint8_t* bm);
    };
    const Fit fits[] = {
        {&far, [](uint8_t* bm) { glyph_fixtures::clear(bm); }},
        {&far, [](uint8_t* bm) { glyph_fixtures::fill_block(bm, 0, 0, 30, 30); }},
        {&edge, draw_edge_shapes},
    };
    for (const Fit& f : fits) {
        f.draw(glyph.glyph_bitmap);
        int16_t n = 0;
        while (trace_outline(n) != 0) ++n;
        Bytes results[2];
        for (bool fast : {false, true}) {
            FastMeasure mode(fast);
            std::memcpy(contours.work_contour, f.contour->data(), 3 * f.contour->size());
            contours.work_len = int16_t(3 * f.contour->size());
            fit_contour(contours);
            results[fast] = work_bytes();
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// The map a fit would use (a scope syncs it) against the ring search.
void expect_fitting_map_matches_ring_search(const char* what) {
    const FastMeasureScope scope;
    for (int x = -8; x <= 263; ++x)
        for (int y = -8; y <= 263; ++y)
            if (distance_map_lookup(int16_t(x), int16_t(y)) !=
                edge_distance_ring(int16_t(x), int16_t(y))) {
                ADD_FAILURE() << what << ": at (" << x << ", " << y << ")";
                return;
            }
}

// The record of a scan step spares the distance map its comparison only
// right after that step: a trace_outline that clears the scan's marks, or a
// write after the scan's end, is seen by the next fit.
TEST_F(Quiet, MarkRecordIsTrustedOnlyRightAfterItsStep) {
    FastMeasure fast(true);
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    OutlineScan scan;
    scan.begin();
    ASSERT_NE(scan.next(), 0);
    fit_contour(contours);
    ASSERT_NE(scan.next(), 0);
    expect_fitting_map_matches_ring_search("right after a step");
    ASSERT_NE(scan.next(), 0);
    ASSERT_NE(trace_outline(0), 0);  // the marks of outline 0 only
    expect_fitting_map_matches_ring_search("after trace_outline between step and fit");

    scan.begin();
    while (scan.next() != 0) fit_contour(contours);
    glyph_fixtures::fill_block(glyph.glyph_bitmap, 100, 100, 4, 4, CELL_TRACED);
    expect_fitting_map_matches_ring_search("after a write once the scan has ended");
}

// A scan that starts while the map holds no boundary cell is synced from
// its steps' records alone, the first step's included; a scan that starts
// while it holds some (of another glyph) is not, and writes the records do
// not cover are still seen afterwards, lost boundary cells among them.
TEST_F(Quiet, MapFollowsAScanFromItsFirstStepOnlyWithoutBoundaryCells) {
    FastMeasure fast(true);
    std::memset(glyph.glyph_bitmap, 0, sizeof glyph.glyph_bitmap);
    expect_fitting_map_matches_ring_search("empty bitmap");
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    OutlineScan scan;
    scan.begin();
    ASSERT_NE(scan.next(), 0);
    expect_fitting_map_matches_ring_search("first step");
    ASSERT_NE(scan.next(), 0);
    fit_contour(contours);
    ASSERT_NE(scan.next(), 0);
    expect_fitting_map_matches_ring_search("third step");

    // Another glyph: the busy glyph's boundary cells must go.
    std::memset(glyph.glyph_bitmap, 0, sizeof glyph.glyph_bitmap);
    glyph_fixtures::fill_block(glyph.glyph_bitmap, 40, 50, 30, 20);
    scan.begin();
    ASSERT_NE(scan.next(), 0);
    expect_fitting_map_matches_ring_search("first step on another glyph");

    glyph_fixtures::fill_block(glyph.glyph_bitmap, 100, 100, 4, 4, CELL_TRACED);
    expect_fitting_map_matches_ring_search("a write after the records");
    glyph_fixtures::fill_block(glyph.glyph_bitmap, 100, 100, 4, 4, CELL_INK);
    expect_fitting_map_matches_ring_search("boundary cells lost after the records");
}

// The library rebuild of the open commands, with fitting, stores the same
// contours as tracing and fitting each outline the plain way.
TEST_F(Quiet, RebuildStoresThePlainlyFittedOutlines) {
    gfx::set_video_mode(18);
    gfx::set_viewport(0, 40, 639, 479);
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    const Outlines plain = plain_run(true);

    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    rebuild_library(true);
    EXPECT_EQ(library.traced_index, int16_t(plain.outlines.size()));
    EXPECT_TRUE(bitmap_bytes() == plain.bitmap);
    // Slot by slot: the fitted outlines of at most 80 points, in order.
    int slot = 1;
    for (const Bytes& outline : plain.outlines) {
        if (outline.size() > 3 * SLOT_POINTS || slot > STORE_SLOT_LIMIT) continue;
        const uint8_t* s = library_slot(slot);
        ASSERT_EQ(s[0] * 3, int(outline.size())) << "slot " << slot;
        EXPECT_EQ(Bytes(s + 1, s + 1 + outline.size()), outline) << "slot " << slot;
        ++slot;
    }
    EXPECT_EQ(library.lib_index, slot);

    // Fitting changed the outlines, so the comparisons above say something.
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    EXPECT_NE(fast_run(false).outlines, plain.outlines);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, EachBitmap, ::testing::ValuesIn(cases()), case_name);

}  // namespace
