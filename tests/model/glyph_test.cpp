// The whole glyph in the model: loading its contours into the work contour,
// which grows for a long one, and keeping edits in the glyph.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/contour_edits.h"
#include "model/glyph.h"
#include "model/model.h"
#include "model/work_room.h"
#include "support/editor_test.h"

namespace {

GlyphContour ring(int n) {
    GlyphContour c;
    for (int i = 0; i < n; ++i)
        c.push_back({uint8_t(i % 4), uint8_t(i % 256), uint8_t((i / 256) * 20 + 5)});
    return c;
}

GlyphContour work() {
    const auto* p = reinterpret_cast<const control_point*>(contours.work_contour);
    return GlyphContour(p, p + contours.work_len / 3);
}

TEST(WholeGlyph, ALongContourGrowsTheWorkContourAndEditsStayInTheGlyph) {
    reset_model();
    set_glyph_contours({ring(5), ring(GLYPH_CONTOUR_POINTS - 1), ring(7)});
    EXPECT_EQ(library.traced_count, 3);
    EXPECT_EQ(work_contour_capacity(), MAX_CONTOUR_BYTES);
    library.contour_source = SRC_TRACED;

    ASSERT_TRUE(load_glyph_contour(2));
    EXPECT_EQ(work_contour_capacity(), GROWN_CONTOUR_BYTES);
    EXPECT_EQ(work(), ring(GLYPH_CONTOUR_POINTS - 1));
    EXPECT_FALSE(work_contour_unstored());

    // The last point fits; the undo copy trades places with it whole.
    take_undo_copy();
    insert_point_after(0, 1, 2);
    EXPECT_EQ(contours.work_len, GROWN_CONTOUR_BYTES);
    EXPECT_EQ(active_contour_room(), GROWN_CONTOUR_BYTES);
    swap_work_and_undo();
    EXPECT_EQ(work(), ring(GLYPH_CONTOUR_POINTS - 1));
    swap_work_and_undo();
    keep_work_contour_in_glyph();
    EXPECT_EQ(whole_glyph.contours[1].size(), size_t(GLYPH_CONTOUR_POINTS));
    EXPECT_EQ(whole_glyph.contours[1][1], (control_point{SEG_LINE, 1, 2}));

    // A short contour loads into the grown buffers as well.
    ASSERT_TRUE(load_glyph_contour(3));
    EXPECT_EQ(work(), ring(7));
    EXPECT_FALSE(load_glyph_contour(4));
    EXPECT_FALSE(load_glyph_contour(0));

    // A library contour keeps the library's room; a reset gives the small
    // buffers back.
    library.contour_source = SRC_LIBRARY;
    EXPECT_EQ(active_contour_room(), MAX_CONTOUR_BYTES);
    reset_model();
    EXPECT_EQ(work_contour_capacity(), MAX_CONTOUR_BYTES);
    EXPECT_TRUE(whole_glyph.contours.empty());
}

TEST(WholeGlyph, AddAndDeleteKeepTheActiveContourInRange) {
    reset_model();
    // Added to an empty glyph, then behind the active one.
    ASSERT_TRUE(add_glyph_contour(3, 4));
    EXPECT_EQ(library.traced_index, 1);
    ASSERT_TRUE(add_glyph_contour(5, 6));
    EXPECT_EQ(library.traced_index, 2);
    ASSERT_TRUE(load_glyph_contour(1));
    ASSERT_TRUE(add_glyph_contour(7, 8));
    ASSERT_EQ(whole_glyph.contours.size(), 3u);
    EXPECT_EQ(whole_glyph.contours[1], (GlyphContour{{SEG_LINE, 7, 8}}));
    EXPECT_EQ(whole_glyph.contours[2], (GlyphContour{{SEG_LINE, 5, 6}}));

    // Deleting the first shows the last; the last one gone leaves nothing.
    ASSERT_TRUE(load_glyph_contour(1));
    ASSERT_TRUE(delete_glyph_contour());
    EXPECT_EQ(library.traced_index, 2);
    EXPECT_EQ(work(), (GlyphContour{{SEG_LINE, 5, 6}}));
    ASSERT_TRUE(delete_glyph_contour());
    ASSERT_TRUE(delete_glyph_contour());
    EXPECT_EQ(library.traced_count, 0);
    EXPECT_EQ(library.traced_index, 0);
    EXPECT_EQ(contours.work_len, 0);
    EXPECT_FALSE(delete_glyph_contour());

    // A full glyph takes no more.
    set_glyph_contours(std::vector<GlyphContour>(GLYPH_MAX_CONTOURS + 5, ring(2)));
    EXPECT_EQ(library.traced_count, GLYPH_MAX_CONTOURS);
    EXPECT_FALSE(add_glyph_contour(1, 1));
}

}  // namespace
