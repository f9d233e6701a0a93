// examples/scan.bmp is the sample scan of the fixtures, byte for byte, and
// its frame resamples into the upright glyph on the grid. Regenerate it by
// writing bmp_fixtures::sample_scan() to the file.
#include <gtest/gtest.h>

#include <string>

#include "image/resample.h"
#include "image/scan_test_util.h"
#include "support/bmp_fixtures.h"

using namespace bmp_fixtures;

TEST(SampleScan, CommittedFileMatchesTheFixture) {
    const std::vector<uint8_t> committed =
        read_file(std::string(GLYPHED_SOURCE_DIR) + "/examples/scan.bmp");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(committed == sample_scan());
}

TEST(SampleScan, FrameResamplesIntoTheUprightGlyph) {
    image_test::OpenScan s(sample_scan());
    ASSERT_EQ(s.check, ScanCheck::Ok);
    Frame f;
    for (int i = 0; i < 4; ++i) {
        f.x[i] = SCAN_CORNERS_X[i];
        f.y[i] = SCAN_CORNERS_Y[i];
    }
    static uint8_t bitmap[65536];
    ASSERT_EQ(resample_scan(s.scan, f, bitmap), FrameCheck::Ok);
    EXPECT_EQ(resample_tables.width, 512);
    EXPECT_EQ(resample_tables.height, 512);
    // Away from the stroke edges every cell is what the glyph has at its
    // centre: grid cell (x, y) covers glyph units 2x, 2y.
    int checked = 0;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const int gx = 2 * x + 1, gy = 2 * y + 1;
            bool near_edge = false;
            for (int dx = -4; dx <= 4 && !near_edge; dx += 4)
                for (int dy = -4; dy <= 4; dy += 4)
                    if (scan_glyph_unit(gx + dx, gy + dy) != scan_glyph_unit(gx, gy))
                        near_edge = true;
            if (near_edge) continue;
            ++checked;
            ASSERT_EQ(bitmap[x * 256 + y], scan_glyph_unit(gx, gy) ? 1 : 0) << x << "," << y;
        }
    EXPECT_GT(checked, 60000);
}
