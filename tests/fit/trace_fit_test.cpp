// Tracing followed by fitting on real glyphs, in the library and through
// glyphed-tool trace --fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fit/fit.h"
#include "fit/fit_fixtures.h"
#include "model/model.h"
#include "render/raster.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Outline {
    std::vector<control_point> traced, fitted;
};

// trace_outline(n) then fit_contour(contours) for n = 0, 1, ... as the open command
// runs them when curves are chosen.
std::vector<Outline> trace_and_fit() {
    std::vector<Outline> out;
    for (int16_t n = 0; trace_outline(n) != 0; ++n) {
        Outline o;
        o.traced = work();
        fit_contour(contours);
        o.fitted = work();
        out.push_back(o);
    }
    return out;
}

std::string format(const std::vector<Outline>& outlines) {
    std::ostringstream os;
    for (size_t n = 0; n < outlines.size(); ++n) {
        os << "outline " << n << " " << outlines[n].fitted.size() << ":";
        for (const control_point& p : outlines[n].fitted)
            os << " " << int(p.kind) << "," << int(p.x) << "," << int(p.y);
        os << "\n";
    }
    os << "outlines: " << outlines.size() << "\n";
    return os.str();
}

class TraceFitTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_model(); }
};

// Every fitted outline is a closed contour of straight and double-smooth
// segments, no longer than what was traced, at least five points unless the
// trace gave fewer, each point on or next to the traced boundary, no marks.
TEST_F(TraceFitTest, BusyGlyphInvariants) {
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    const std::vector<Outline> outlines = trace_and_fit();
    ASSERT_EQ(outlines.size(), 14u);
    size_t curved = 0, removed = 0;
    for (size_t n = 0; n < outlines.size(); ++n) {
        const Outline& o = outlines[n];
        SCOPED_TRACE("outline " + std::to_string(n));
        for (const control_point& p : o.traced) ASSERT_EQ(p.kind, SEG_LINE);
        EXPECT_LE(o.fitted.size(), o.traced.size());
        EXPECT_GE(o.fitted.size(), std::min<size_t>(5, o.traced.size()));
        removed += o.traced.size() - o.fitted.size();
        for (const control_point& p : o.fitted) {
            EXPECT_TRUE(p.kind == SEG_LINE || p.kind == SEG_SMOOTH_BOTH) << int(p.kind);
            curved += p.kind == SEG_SMOOTH_BOTH;
        }
    }
    // The ring, the falling strokes and the dots are curved; the boxes are not.
    EXPECT_GT(curved, 30u);
    EXPECT_GT(removed, 10u);
    for (const control_point& p : outlines[1].fitted) EXPECT_EQ(p.kind, SEG_LINE) << "top bar";

    // The boundary marks of the last tracing are still in place: every point
    // of the last outline sits on or beside one.
    for (const control_point& p : outlines.back().fitted) EXPECT_LE(edge_distance(p.x, p.y), 1);
}

// Fitting a fitted contour again changes nothing: the passes end only when a
// whole pass finds nothing to change.
TEST_F(TraceFitTest, FittingIsStable) {
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    ASSERT_NE(trace_outline(0), 0);
    fit_contour(contours);
    const std::vector<control_point> once = work();
    fit_contour(contours);
    const std::vector<control_point> twice = work();
    ASSERT_EQ(once.size(), twice.size());
    EXPECT_EQ(std::memcmp(once.data(), twice.data(), once.size() * 3), 0);
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tool prints what the library's trace-then-fit order gives.
TEST_F(TraceFitTest, ToolTraceFit) {
    const test_support::TempDir temp("glyphed-trace-fit");
    const fs::path dir = temp.path();
    ASSERT_FALSE(dir.empty());
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    const fs::path file = dir / "busy.dm";
    ASSERT_TRUE(glyph_fixtures::write_matrix_file(file.string(), glyph.glyph_bitmap));
    const std::string want = format(trace_and_fit());

    const fs::path out = dir / "out", err = dir / "err";
    const std::string cmd = std::string("'") + GLYPHED_TOOL_BIN + "' trace --fit '" +
                            file.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(slurp(out), want);
    EXPECT_EQ(slurp(err), "");

    const std::string bad = std::string("'") + GLYPHED_TOOL_BIN + "' trace --fit >/dev/null 2>&1";
    const int bad_raw = std::system(bad.c_str());
    EXPECT_EQ(WEXITSTATUS(bad_raw), 2);
}

}  // namespace
