// A pass of the fit cut into runs fitted ahead and then replayed gives the
// fit of the whole contour, wherever the runs are cut; and the replay does
// take what the runs kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fit/fit.h"
#include "image/matrix_reader.h"
#include "model/model.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

namespace fs = std::filesystem;

using Buffer = std::vector<uint8_t>;  // a contour buffer, lead-in included

ContourView view_of(Buffer& b, int len) { return {b.data() + CONTOUR_LEAD_IN, int16_t(len)}; }

// Every traced outline of the glyph long enough for its windows, as the scan
// leaves it in the work contour.
std::vector<std::pair<Buffer, int>> traced_outlines() {
    std::vector<std::pair<Buffer, int>> out;
    OutlineScan scan;
    scan.begin();
    while (scan.next() != 0) {
        if (contours.work_len < 3 * FIT_WINDOW_POINTS + 3) continue;
        const uint8_t* from = contours.work_contour - CONTOUR_LEAD_IN;
        out.emplace_back(Buffer(from, from + CONTOUR_BUFFER_SIZE), contours.work_len);
    }
    return out;
}

// Where a pass is cut: the runs' starts as shares of its marked points,
// how many marked points before its start each helper's run begins, and
// how many of the contour's first points the last run fits first.
struct Cut {
    const char* name;
    std::vector<double> starts;
    int early;
    int head;
};

// The fit of a contour a pass at a time, each pass cut as cut says: the
// helpers' runs fitted ahead one after the other on copies, the lead's run
// and then the rest replayed. poison, when set, is kept first in every
// helper's memo.
int split_fit(Buffer& b, int len, const Cut& cut, const FitVisit* poison = nullptr,
              const FitWindow* poisoned = nullptr) {
    ContourView work = view_of(b, len);
    mark_every_point(work);
    std::vector<FitMemo> memos(cut.starts.size());
    for (;;) {
        std::vector<int> at;
        for (int p = 0; p < work.len; p += 3)
            if (work.points[p] & KIND_FIT_MARK) at.push_back(p);
        const int marked = int(at.size());
        std::vector<int> start{0};
        for (double share : cut.starts)
            start.push_back(at.empty() ? work.len
                                       : at[std::min(size_t(share * marked), at.size() - 1)]);
        start.push_back(work.len);
        const int runs = int(start.size()) - 1;
        for (int h = 0; h + 1 < runs; ++h) {
            Buffer copy = b;
            ContourView ahead = view_of(copy, work.len);
            const int* from = std::lower_bound(at.data(), at.data() + marked, start[h + 1]);
            const int first = int(from - at.data()) >= cut.early ? from[-cut.early] : 0;
            const int head = h + 2 == runs ? std::min(3 * cut.head, first) : 0;
            memos[size_t(h)].reset(marked);
            if (poison) memos[size_t(h)].keep(*poisoned, *poison);
            fit_pass_ahead(ahead, head, first, start[h + 2], memos[size_t(h)]);
        }
        std::vector<const FitMemo*> kept;
        for (const FitMemo& m : memos) kept.push_back(&m);
        FitPass pass;
        fit_pass_part(work, pass, start[1], nullptr, 0);
        fit_pass_part(work, pass, -1, kept.data(), runs - 1);
        if (!pass.changed) break;
    }
    return work.len;
}

class SplitFit : public ::testing::Test {
  protected:
    void SetUp() override {
        set_chain_overflow_report([](long) {});
        reset_model();
    }
    void TearDown() override { set_chain_overflow_report(nullptr); }
};

TEST_F(SplitFit, AnyCutOfThePassesFitsAsTheWholeContour) {
    const Cut cuts[] = {
        {"halves", {0.5}, 1, FIT_WINDOW_POINTS / 2},
        {"thirds", {1.0 / 3, 2.0 / 3}, 1, FIT_WINDOW_POINTS / 2},
        {"quarters from their starts, no head", {0.25, 0.5, 0.75}, 0, 0},
        {"one point for the lead", {0.0}, 0, 0},
        {"the last marked point for the helper", {0.999}, 2, 2},
        {"runs begun far early", {0.3, 0.6}, 8, 8},
    };
    std::vector<std::string> glyphs = {"busy", "noise"};
    for (const auto& e :
         fs::directory_iterator(fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden" / "glyphs"))
        if (e.path().extension() == ".dm") glyphs.push_back(e.path().string());
    std::sort(glyphs.begin() + 2, glyphs.end());
    int outlines = 0;
    for (const std::string& name : glyphs) {
        if (name == "busy") {
            glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
        } else if (name == "noise") {
            glyph_fixtures::draw_noise(glyph.glyph_bitmap, 5, 35);
        } else {
            FILE* f = std::fopen(name.c_str(), "rb");
            ASSERT_TRUE(f) << name;
            read_matrix(f, glyph.glyph_bitmap);
            std::fclose(f);
        }
        // Fitting reads the map of the boundary cells the whole scan marked.
        for (auto& [buffer, len] : traced_outlines()) {
            ++outlines;
            Buffer expected = buffer;
            ContourView whole = view_of(expected, len);
            fit_contour(whole);
            for (const Cut& cut : cuts) {
                Buffer got = buffer;
                const int got_len = split_fit(got, len, cut);
                ASSERT_EQ(got_len, whole.len) << name << ", " << cut.name;
                ASSERT_EQ(0,
                          std::memcmp(got.data() + CONTOUR_LEAD_IN, whole.points, size_t(got_len)))
                    << name << ", " << cut.name;
            }
        }
    }
    EXPECT_GT(outlines, 100);
}

TEST_F(SplitFit, TheReplayTakesWhatTheRunsKept) {
    // A visit kept for the window the pass meets next, saying its point was
    // nudged to a place no nudge reaches: the replay puts it there.
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    auto outlines = traced_outlines();
    std::sort(outlines.begin(), outlines.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    ASSERT_FALSE(outlines.empty());
    auto& [buffer, len] = outlines.front();
    ContourView work = view_of(buffer, len);
    mark_every_point(work);
    FitPass pass;
    fit_pass_part(work, pass, 3 * (len / 6), nullptr, 0);
    while (pass.p < work.len && (work.points[pass.p] & KIND_FIT_MARK) == 0) pass.p += 3;
    ASSERT_LT(pass.p, work.len);
    const int p = pass.p;
    ASSERT_NE(work.points[p + 1], 200);
    FitMemo memo;
    memo.reset(4);
    memo.keep(window_at(work.points, work.len, p),
              FitVisit{FitVisit::SET | FitVisit::NUDGED, 0, 200, 3});
    const FitMemo* kept = &memo;
    fit_pass_part(work, pass, p + 3, &kept, 1);
    EXPECT_EQ(work.points[p + 1], 200);
    EXPECT_EQ(work.points[p + 2], 3);
    EXPECT_EQ(pass.p, p + 3);
}

}  // namespace
