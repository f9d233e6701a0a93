// The editor's first picture, taken by the headless host: the octagon in
// red with its marks and the cursor on its first point, on black.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

class StartupShot : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const test_support::TempDir dir("glyphed-shot");
        ASSERT_FALSE(dir.path().empty());
        const headless::RunResult r =
            headless::run_script("shot start.png\nkey q\n", {}, dir.str());
        ASSERT_EQ(r.status, 0) << r.err;
        shot = new std::vector<uint8_t>(headless::read_shot(dir.file("start.png")));
    }
    static void TearDownTestSuite() {
        delete shot;
        shot = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(shot->size(), size_t(640 * 480));
    }

    // Pixel at view (x, y): the work area's origin is physical (0, 40).
    static int view(int x, int y) { return (*shot)[size_t(y + 40) * 640 + size_t(x)]; }
    // View row of a drawing-unit y.
    static int row(int y) { return (y * 440) / 512; }

    static std::vector<uint8_t>* shot;
};
std::vector<uint8_t>* StartupShot::shot = nullptr;

TEST_F(StartupShot, WorkAreaHoldsOnlyContourAndCursor) {
    int red = 0, cursor = 0;
    for (int y = 1; y <= 438; ++y)
        for (int x = 1; x <= 510; ++x) {
            const int c = view(x, y);
            ASSERT_TRUE(c == 0 || c == 4 || c == 10) << x << "," << y << " colour " << c;
            red += c == 4;
            if (c == 10) {
                ++cursor;
                // The X around drawing unit (128, 192), the first point.
                EXPECT_TRUE(x >= 123 && x <= 133 && y >= row(187) && y <= row(197))
                    << x << "," << y;
            }
        }
    EXPECT_GT(red, 700);
    EXPECT_GE(cursor, 19);
    for (int y = 0; y <= 439; ++y) {
        EXPECT_EQ(view(0, y), 7);
        EXPECT_EQ(view(511, y), 7);
    }
    for (int x = 0; x <= 511; ++x) {
        EXPECT_EQ(view(x, 0), 7);
        EXPECT_EQ(view(x, 439), 7);
    }
}

TEST_F(StartupShot, CursorMarkCorners) {
    const int corners[][2] = {{133, row(197)}, {123, row(187)}, {133, row(187)}, {123, row(197)}};
    for (const auto& c : corners) EXPECT_EQ(view(c[0], c[1]), 10) << c[0] << "," << c[1];
}

// The first segment bulges out to x = 117 halfway down, near drawing y 256;
// nothing lies further left.
TEST_F(StartupShot, FirstSegmentBulge) {
    int leftmost = 999;
    for (int y = 1; y <= 438; ++y)
        for (int x = 1; x <= 510; ++x)
            if (view(x, y) != 0) leftmost = std::min(leftmost, x);
    EXPECT_EQ(leftmost, 117);
    bool near_middle = false;
    for (int y = row(248); y <= row(264); ++y) near_middle |= view(117, y) == 4;
    EXPECT_TRUE(near_middle);
}

// A + in colour 4 on each of the eight points: 7 columns wide, its vertical
// arm from drawing y - 3 to y + 3.
TEST_F(StartupShot, PointMarks) {
    const int points[8][2] = {{64, 96},   {64, 160}, {96, 192}, {160, 192},
                              {192, 160}, {192, 96}, {160, 64}, {96, 64}};
    for (const auto& p : points) {
        const int X = 2 * p[0], Y = 2 * p[1];
        EXPECT_EQ(view(X - 3, row(Y)), 4) << p[0] << "," << p[1];
        EXPECT_EQ(view(X + 3, row(Y)), 4) << p[0] << "," << p[1];
        EXPECT_EQ(view(X, row(Y - 3)), 4) << p[0] << "," << p[1];
        EXPECT_EQ(view(X, row(Y + 3)), 4) << p[0] << "," << p[1];
    }
}

}  // namespace
