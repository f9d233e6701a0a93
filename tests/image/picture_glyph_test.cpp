// A picture's glyph with its outlines' smooth fits shared among threads:
// the same outlines, in the same order, as fitted one after another.
#include "pipeline/picture_glyph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/scan_test_util.h"
#include "support/picture_fixtures.h"

using namespace picture_fixtures;
using image_test::file_of;

namespace {

bool same_point(const curve_point& a, const curve_point& b) { return a.x == b.x && a.y == b.y; }

TEST(PictureGlyph, ThreadedSmoothFitsGiveTheSameOutlines) {
    // Four of the glyph on paper darkening to one side, 700 pixels: a dozen
    // outlines, thousands of boundary corners.
    const Grey g = grey_of(700, 700, [](int x, int y) {
        return uint8_t(glyph_ink(x % 350, y % 350, 350) ? 40 : 215 - (x + y) / 40);
    });
    const Bytes pgm = write_pgm(g);
    auto traced = [&](int threads) {
        FILE* f = file_of(pgm);
        PictureGlyphOptions o;
        o.threads = threads;
        PictureGlyph glyph;
        std::string error;
        EXPECT_TRUE(trace_picture_glyph(f, o, glyph, error)) << error;
        std::fclose(f);
        return glyph;
    };
    const PictureGlyph one = traced(1);
    ASSERT_GE(one.outlines.size(), 12u);
    for (int threads : {2, 5}) {
        const PictureGlyph many = traced(threads);
        ASSERT_EQ(many.outlines.size(), one.outlines.size()) << threads;
        for (size_t i = 0; i < one.outlines.size(); ++i) {
            const placed_contour &a = one.outlines[i], &b = many.outlines[i];
            ASSERT_EQ(a.segments.size(), b.segments.size()) << threads << " outline " << i;
            EXPECT_EQ(a.smooth, b.smooth) << threads << " outline " << i;
            for (size_t k = 0; k < a.segments.size(); ++k) {
                const curve_segment &s = a.segments[k], &t = b.segments[k];
                EXPECT_TRUE(s.kind == t.kind && same_point(s.from, t.from) &&
                            same_point(s.c1, t.c1) && same_point(s.c2, t.c2) &&
                            same_point(s.to, t.to))
                    << threads << " outline " << i << " segment " << k;
            }
        }
    }
}

}  // namespace
