// glyphed-tool trace --fit, which traces in one continuing scan and fits with
// the measuring shortcuts, prints the outlines the plain path gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "perf/perf_fixtures.h"
#include "support/glyph_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace perf_test;
namespace fs = std::filesystem;

// The tool's lines for the outlines of a run.
std::string expected_text(const Outlines& run) {
    // A contour is a flat run of bytes, three to a point, so its length must be a multiple of
    // three. Twelve bytes in the first outline give "outline 0 4:" and then four groups such as "
    // 10,20,1".
    std::string text;
    char buf[64];
    for (size_t n = 0; n < run.outlines.size(); ++n) {
        const Bytes& c = run.outlines[n];
        std::snprintf(buf, sizeof buf, "outline %zu %zu:", n, c.size() / 3);
        text += buf;
        for (size_t i = 0; i < c.size(); i += 3) {
            std::snprintf(buf, sizeof buf, " %d,%d,%d", c[i], c[i + 1], c[i + 2]);
            text += buf;
        }
        text += "\n";
    }
    std::snprintf(buf, sizeof buf, "outlines: %zu\n", run.outlines.size());
    return text + buf;
}

// Binary mode keeps line ends and the bell byte as written. A file that cannot be opened reads as
// an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ToolOutput : public ::testing::TestWithParam<Case> {};

TEST_P(ToolOutput, TraceFitPrintsThePlainlyFittedOutlines) {
    reset_model();
    const test_support::TempDir temp("glyphed-perf-tool");
    const fs::path dir = temp.path();
    ASSERT_FALSE(dir.empty());
    const fs::path file = dir / "glyph.dm", out = dir / "out.txt", err = dir / "err.txt";
    GetParam().draw(glyph.glyph_bitmap);
    // The file has to be written before plain_run, because tracing marks cells in this same bitmap
    // and the tool must start from the untraced ink.
    ASSERT_TRUE(glyph_fixtures::write_matrix_file(file.string(), glyph.glyph_bitmap));
    OverflowCount count;
    const Outlines plain = plain_run(true);

    const std::string cmd = std::string("'") + GLYPHED_TOOL_BIN + "' trace --fit '" +
                            file.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(slurp(out), expected_text(plain));
    // Standard error holds the diagnostics only, bell byte and all, once per
    // outline's overflow.
    const std::string text = "out of aword range\n\a", printed = slurp(err);
    // Only the plain run in this process has been counted; the tool is a separate process whose
    // diagnostics reach this test through the err file alone.
    const long times = count.take();
    // The length is checked first so that the loop compares whole copies. The text is 20 bytes, so
    // two overflows need exactly 40, compared at 0 and 20, and no overflow needs an empty file.
    ASSERT_EQ(printed.size(), times * text.size());
    for (size_t i = 0; i < printed.size(); i += text.size())
        ASSERT_EQ(printed.compare(i, text.size(), text), 0) << "at byte " << i;
}

// The cases are picked by position: busy_glyph, noise_50, comb_overflow, blocks_and_combs and
// edge_shapes. Reordering cases() changes which bitmaps run here.
INSTANTIATE_TEST_SUITE_P(Bitmaps, ToolOutput,
                         ::testing::Values(cases()[0], cases()[3], cases()[6], cases()[7],
                                           cases()[8]),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
