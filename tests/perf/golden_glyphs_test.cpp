// The real glyphs of tests/golden/glyphs traced and fitted the plain way
// (trace_outline(n) for every n, every pixel measured by the ring search) and
// the fast way (one continuing scan, the distance map, cut-short walks and
// reused costs): the same fitted contours and the same final bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/matrix_reader.h"
#include "perf/perf_fixtures.h"
#include "platform/console.h"

namespace {

using namespace perf_test;
namespace fs = std::filesystem;

std::vector<std::string> golden_glyphs() {
    std::vector<std::string> names;
    for (const auto& e :
         fs::directory_iterator(fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden" / "glyphs"))
        if (e.path().extension() == ".dm") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenGlyph : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenGlyph, FittedOutlinesMatchThePlainPath) {
    reset_model();
    const fs::path path = fs::path(GLYPHED_SOURCE_DIR) / "tests" / "golden" / "glyphs" / GetParam();
    std::vector<uint8_t> cells(GLYPH_CELLS);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(read_matrix(f, cells.data()), MatrixRead::Ok);
    std::fclose(f);

    std::copy(cells.begin(), cells.end(), glyph.glyph_bitmap);
    const Outlines plain = plain_run(true);
    std::copy(cells.begin(), cells.end(), glyph.glyph_bitmap);
    const Outlines fast = fast_run(true);
    ASSERT_FALSE(plain.outlines.empty());
    ASSERT_EQ(plain.outlines.size(), fast.outlines.size());
    for (size_t n = 0; n < plain.outlines.size(); ++n)
        ASSERT_EQ(plain.outlines[n], fast.outlines[n]) << "outline " << n;
    EXPECT_TRUE(plain.bitmap == fast.bitmap);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, GoldenGlyph, ::testing::ValuesIn(golden_glyphs()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param.substr(0, param.param.size() - 3);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
