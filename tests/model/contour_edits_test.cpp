// The edit operations of the work contour, run on the model alone: no
// screen, no host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/contour_edits.h"
#include "model/model.h"
#include "support/editor_test.h"

namespace {

using Points = std::vector<control_point>;

// Lengths in the model count bytes, three to a point, so four points give a work_len of 12. The
// reset comes first so that nothing of an earlier case remains. An empty list skips the copy,
// because data() may then be null, which memcpy does not allow even for zero bytes.
void set_work(const Points& pts) {
    reset_model();
    if (!pts.empty()) std::memcpy(contours.work_contour, pts.data(), pts.size() * 3);
    contours.work_len = int16_t(pts.size() * 3);
}

// Returns a copy, so the result stays as it is when the work contour is edited later.
Points work() {
    const auto* p = reinterpret_cast<const control_point*>(contours.work_contour);
    return Points(p, p + contours.work_len / 3);
}

// The third point carries the fit mark beside its kind, which lets the cases tell an edit that
// keeps the whole byte from one that replaces it.
const Points FOUR = {{SEG_SMOOTH_BOTH, 10, 10},
                     {SEG_SMOOTH_FORWARD, 10, 90},
                     {SEG_LINE | KIND_FIT_MARK, 90, 90},
                     {SEG_SMOOTH_BACKWARD, 90, 10}};

TEST(ContourEdits, PointOperationsChangeTheContourAndTheActivePoint) {
    struct Case {
        const char* name;
        Points start;
        void (*edit)();
        Points expected;
        // A byte offset like work_len, so 12 is the fifth point.
        int16_t cur_point;
        // Byte offsets too, not wrapped to the contour: from may be negative and to may pass the
        // end. For the insert behind offset 9 the new point is at 12, and 12 - 9 and 12 + 9 give 3
        // and 21. The move also reaches 9 bytes to each side, the change of kind only 6: 6 - 6 and
        // 6 + 6 give 0 and 12.
        ContourStretch stretch;
    };
    // Static because the edits are plain function pointers: a lambda that captured a local could
    // not be converted to one.
    static ContourStretch got;
    const Case cases[] = {
        {"insert behind a smooth-both point keeps its kind",
         FOUR,
         [] { got = insert_point_after(0, 5, 6); },
         {FOUR[0], {SEG_SMOOTH_BOTH, 5, 6}, FOUR[1], FOUR[2], FOUR[3]},
         3,
         {-6, 12}},
        {"insert behind the last point, other kinds become a line",
         FOUR,
         [] { got = insert_point_after(9, 7, 8); },
         {FOUR[0], FOUR[1], FOUR[2], FOUR[3], {SEG_LINE, 7, 8}},
         12,
         {3, 21}},
        {"delete the first point: the last is active",
         FOUR,
         [] { got = delete_point_at(0); },
         {FOUR[1], FOUR[2], FOUR[3]},
         6,
         {-3, 15}},
        {"the only point is kept",
         {FOUR[0]},
         [] { got = delete_point_at(0); },
         {FOUR[0]},
         0,
         {-9, 9}},
        {"a kind replaces the whole byte, fit mark and all",
         FOUR,
         [] { got = set_point_kind(6, SEG_SMOOTH_BOTH); },
         {FOUR[0], FOUR[1], {SEG_SMOOTH_BOTH, 90, 90}, FOUR[3]},
         0,
         {0, 12}},
        {"move",
         FOUR,
         [] { got = move_point_to(3, 200, 201); },
         {FOUR[0], {SEG_SMOOTH_FORWARD, 200, 201}, FOUR[2], FOUR[3]},
         0,
         {-6, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_work(c.start);
        contours.cur_point = 0;
        c.edit();
        EXPECT_EQ(work(), c.expected);
        EXPECT_EQ(contours.cur_point, c.cur_point);
        EXPECT_EQ(got.from, c.stretch.from);
        EXPECT_EQ(got.to, c.stretch.to);
        // The coordinates are checked only where the edit made another point active; changing a
        // kind and moving a point leave the active point at 0.
        if (c.cur_point != 0) {
            EXPECT_EQ(contours.cur_x, c.expected[size_t(c.cur_point / 3)].x);
            EXPECT_EQ(contours.cur_y, c.expected[size_t(c.cur_point / 3)].y);
        }
    }
}

TEST(ContourEdits, SwapWithTheUndoCopyKeepsTheActivePointInside) {
    set_work(FOUR);
    take_undo_copy();
    insert_point_after(9, 1, 1);  // active: the new fifth point
    ASSERT_EQ(contours.cur_point, 12);
    swap_work_and_undo();
    EXPECT_EQ(work(), FOUR);
    // Offset 12 would lie just past the four points that came back, so the active point is pulled
    // to the last one, at 9.
    EXPECT_EQ(contours.cur_point, 9);
    swap_work_and_undo();
    EXPECT_EQ(work().size(), 5u);

    // An empty contour takes the active point to 0.
    contours.undo_len = 0;
    swap_work_and_undo();
    EXPECT_EQ(contours.work_len, 0);
    EXPECT_EQ(contours.cur_point, 0);
}

TEST(ContourEdits, WholeContourOperations) {
    set_work(FOUR);
    uint8_t* slot = library_slot(3);
    // A slot starts with its point count, followed by three bytes per point; the 6 bytes copied
    // are the first two points.
    slot[0] = 2;
    std::memcpy(slot + 1, FOUR.data(), 6);
    copy_slot_into_work(3);
    EXPECT_EQ(work(), (Points{FOUR[0], FOUR[1]}));

    start_one_point_contour(10, 20);
    EXPECT_EQ(work(), (Points{{SEG_LINE, 10, 20}}));
    EXPECT_EQ(contours.cur_point, 0);
    EXPECT_EQ(contours.cur_x, 10);
    EXPECT_EQ(contours.cur_y, 20);
    // Nothing of the earlier points is left behind the one point.
    EXPECT_EQ(contours.work_contour[3], 0);

    clear_work_contour();
    EXPECT_EQ(contours.work_len, 0);
    EXPECT_EQ(contours.work_contour[0], 0);
}

}  // namespace
