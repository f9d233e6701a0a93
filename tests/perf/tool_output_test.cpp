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

class ToolOutput : public ::testing::TestWithParam<Case> {};

TEST_P(ToolOutput, TraceFitPrintsThePlainlyFittedOutlines) {
    reset_model();
    const test_support::TempDir temp("glyphed-perf-tool");
    const fs::path dir = temp.path();
    ASSERT_FALSE(dir.empty());
    const fs::path file = dir / "glyph.dm", out = dir / "out.txt";
    GetParam().draw(glyph.glyph_bitmap);
    ASSERT_TRUE(glyph_fixtures::write_matrix_file(file.string(), glyph.glyph_bitmap));
    const Outlines plain = plain_run(true);

    const std::string cmd = std::string("'") + GLYPHED_TOOL_BIN + "' trace --fit '" +
                            file.string() + "' >'" + out.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(printed, expected_text(plain));
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, ToolOutput,
                         ::testing::Values(cases()[0], cases()[3], cases()[6], cases()[7]),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
