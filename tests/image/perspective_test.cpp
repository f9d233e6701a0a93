// The projective resampling: the homography takes the grid square's corners
// onto the frame's, refuses frames that are not convex quadrilaterals, and a
// photo-like picture of the glyph under a known perspective comes back onto
// the grid with an ink intersection over union of at least 0.95.
#include "image/perspective.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "image/picture.h"
#include "support/picture_fixtures.h"

using namespace picture_fixtures;

namespace {
Frame frame_of_corners(const int (&c)[8]) {
    Frame f;
    for (int i = 0; i < 4; ++i) {
        f.x[i] = int16_t(c[2 * i]);
        f.y[i] = int16_t(c[2 * i + 1]);
    }
    return f;
}
}  // namespace

TEST(Perspective, HomographyTakesTheSquareOntoTheCorners) {
    const int frames[][8] = {
        {0, 0, 0, 256, 256, 256, 256, 0},              // the grid itself
        {10, 20, 30, 300, 330, 320, 310, 40},          // a parallelogram
        {420, 160, 180, 1020, 1420, 1080, 1180, 220},  // a true perspective
    };
    for (const auto& c : frames) {
        const Frame f = frame_of_corners(c);
        Homography m;
        ASSERT_TRUE(frame_homography(f, m));
        // Grid corners (u, v): top-left, bottom-left, bottom-right, top-right.
        const double uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            double x, y;
            m.map(uv[i][0], uv[i][1], x, y);
            EXPECT_NEAR(x, f.x[i], 1e-9) << i;
            EXPECT_NEAR(y, f.y[i], 1e-9) << i;
        }
    }
    const int refused[][8] = {
        {0, 0, 100, 100, 0, 100, 100, 0},  // edges cross (a bow tie)
        {0, 0, 0, 100, 10, 10, 100, 0},    // dented: not convex
        {0, 0, 0, 100, 0, 200, 100, 0},    // three corners on a line
        {5, 5, 5, 5, 5, 5, 5, 5},          // a point
    };
    for (const auto& c : refused) {
        Homography m;
        EXPECT_FALSE(frame_homography(frame_of_corners(c), m));
    }
}

TEST(Perspective, PhotoOfTheGlyphUnderPerspectiveComesBackOntoTheGrid) {
    // The glyph's square seen at an angle on a 1600 x 1200 photo: uneven
    // light, grey ink, noise. The reader reduces it by 2.
    const int corners[8] = {420, 160, 180, 1020, 1420, 1080, 1180, 220};
    Homography m;
    ASSERT_TRUE(frame_homography(frame_of_corners(corners), m));
    // The inverse mapping, picture to square, by the adjugate of the 3 x 3.
    const double a[3][3] = {{m.a, m.b, m.c}, {m.d, m.e, m.f}, {m.g, m.h, 1}};
    double inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inv[c][r] = a[(r + 1) % 3][(c + 1) % 3] * a[(r + 2) % 3][(c + 2) % 3] -
                        a[(r + 1) % 3][(c + 2) % 3] * a[(r + 2) % 3][(c + 1) % 3];
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 12);
    const Grey photo = grey_of(1600, 1200, [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        const double w = inv[2][0] * px + inv[2][1] * py + inv[2][2];
        const double u = (inv[0][0] * px + inv[0][1] * py + inv[0][2]) / w;
        const double v = (inv[1][0] * px + inv[1][1] * py + inv[1][2]) / w;
        const bool ink = u >= 0 && u < 1 && v >= 0 && v < 1 &&
                         bmp_fixtures::scan_glyph_unit(int(u * 512), int(v * 512));
        const double paper = 170 + 60.0 * x / 1600 - 30.0 * y / 1200;
        return uint8_t(std::clamp(int((ink ? 45 : paper) + noise(rng)), 0, 255));
    });
    const std::string path =
        std::string(::testing::TempDir()) + "/glyphed-photo-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(bmp_fixtures::write_file(path, write_png(photo)));

    auto iou = [&](bool perspective) {
        PictureFrameOptions o;
        o.has_corners = true;
        o.corners = frame_of_corners(corners);
        o.perspective = perspective;
        static uint8_t cells[65536];
        std::string error;
        EXPECT_TRUE(read_picture_as_bitmap(path.c_str(), o, cells, error)) << error;
        int both = 0, either = 0;
        for (int cx = 0; cx < 256; ++cx)
            for (int cy = 0; cy < 256; ++cy) {
                const bool want = bmp_fixtures::scan_glyph_unit(2 * cx + 1, 2 * cy + 1);
                const bool got = cells[cx * 256 + cy] != 0;
                both += want && got;
                either += want || got;
            }
        return double(both) / either;
    };
    const double with = iou(true), without = iou(false);
    std::printf("ink intersection over union: %.3f with --perspective, %.3f without\n", with,
                without);
    EXPECT_GE(with, 0.95);
    EXPECT_LT(without, with);
    std::remove(path.c_str());
}
