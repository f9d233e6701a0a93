// Library slots: store, remove, load, the thumbnail box and entering a
// contour for editing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/library_ops.h"
#include "input/event_host.h"
#include "model/library_store.h"
#include "model/model.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "render/raster.h"

namespace {

using core_test::EditorTest;
using core_test::row_of_points;
using core_test::set_work_contour;
using core_test::slot_points;
using core_test::work_points;

using Library = EditorTest;

// Writes a slot directly, without store_contour, so the tests do not depend on the function they
// check. The copy relies on control_point being exactly three bytes.
void fill_slot(int n, const std::vector<control_point>& pts) {
    uint8_t* slot = library_slot(n);
    std::memset(slot, 0, SLOT_SIZE);
    slot[0] = static_cast<uint8_t>(pts.size());
    std::memcpy(slot + 1, pts.data(), pts.size() * 3);
}

// Copies the whole library, including unused slots and the bytes behind each contour, so a
// comparison notices a stray write anywhere in it.
std::vector<uint8_t> library_block() {
    return std::vector<uint8_t>(library.stroke_library,
                                library.stroke_library + sizeof library.stroke_library);
}

// lib_index is the target slot, and expected is the code store_contour returns.
struct StoreCase {
    const char* name;
    int points;
    int16_t lib_index;
    int16_t expected;
};

// Rows with two faults at once fix the order of the checks: 81 points into slot 8 is reported as
// too long, and no points into slot 8 as full.
TEST_F(Library, StoreChecksLengthThenSlotThenEmptiness) {
    const StoreCase cases[] = {
        {"81 points are too long", 81, 1, STORE_TOO_LONG},
        {"too long wins over a full library", 81, 8, STORE_TOO_LONG},
        {"80 points fit", 80, 7, STORE_OK},
        {"slot 8 is never written", 5, 8, STORE_FULL},
        {"full wins over empty", 0, 8, STORE_FULL},
        {"empty contour", 0, 1, STORE_EMPTY},
        {"there is no slot 0", 5, 0, STORE_NO_SLOT},
        {"nor a negative one", 5, -2, STORE_NO_SLOT},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        // Each slot gets a length of its own, from 4 to 11 points, so writing to the wrong slot
        // would show.
        for (int n = 1; n <= LIBRARY_SLOTS; ++n) fill_slot(n, row_of_points(3 + n));
        const auto block_before = library_block();
        set_work_contour(row_of_points(c.points));
        library.lib_index = c.lib_index;
        // The count stays at 3 even for a store into slot 7: store_contour goes by lib_index alone
        // and leaves the count to its caller.
        library.lib_count = 3;

        EXPECT_EQ(store_contour(), c.expected);
        EXPECT_EQ(library.lib_index, c.lib_index);
        EXPECT_EQ(library.lib_count, 3);
        if (c.expected == STORE_OK) {
            EXPECT_EQ(slot_points(c.lib_index), row_of_points(c.points));
            EXPECT_EQ(library.lib_modified, 1);
        } else {
            EXPECT_EQ(library_block(), block_before);
            EXPECT_EQ(library.lib_modified, 0);
        }
    }
}

// A long contour is replaced by a short one, so the old points would show up behind the new ones
// if the rest were not cleared.
TEST_F(Library, StoreZeroesTheRestOfTheSlot) {
    fill_slot(2, row_of_points(50));
    set_work_contour(row_of_points(2));
    library.lib_index = 2;
    ASSERT_EQ(store_contour(), STORE_OK);
    const uint8_t* slot = library_slot(2);
    EXPECT_EQ(slot[0], 2);
    // The count byte and two points of three bytes take up bytes 0 to 6, so the cleared part
    // starts at 7.
    for (int i = 7; i < SLOT_SIZE; ++i) ASSERT_EQ(slot[i], 0) << "byte " << i;
}

TEST_F(Library, RemoveMovesTheLaterSlotsDown) {
    // Fills the slots beyond lib_count too, to show that the move covers the whole library and not
    // only the contours in use.
    for (int n = 1; n <= LIBRARY_SLOTS; ++n) fill_slot(n, row_of_points(n + 1));
    library.lib_count = 3;
    library.lib_index = 2;
    ASSERT_EQ(remove_library_slot(), 1);
    EXPECT_EQ(slot_points(1), row_of_points(2));
    EXPECT_EQ(slot_points(2), row_of_points(4));  // the former slot 3
    // Slot n began with n + 1 points, so 9 points here are those of slot 8.
    EXPECT_EQ(slot_points(7), row_of_points(9));
    EXPECT_EQ(library_slot(8)[0], 0);
    EXPECT_EQ(library.lib_count, 3);  // the caller lowers it
    EXPECT_EQ(library.lib_modified, 1);

    // The successful removal above set the flag, so it is cleared to show that the refused one
    // leaves it alone.
    library.lib_modified = 0;
    library.lib_index = 0;
    const auto block = library_block();
    EXPECT_EQ(remove_library_slot(), 0);
    EXPECT_EQ(library_block(), block);
    EXPECT_EQ(library.lib_modified, 0);
}

// The thumbnail box (512, 0)-(639, 127) in view coordinates: border in 7,
// inside in 0 unless something is drawn there.
bool thumbnail_box_empty() {
    // The test image has its top at physical row 40, hence the offset. One wrong pixel, in the
    // frame or inside, is enough to fail.
    for (int y = 0; y < 128; ++y)
        for (int x = 512; x < 640; ++x) {
            const bool border = x == 512 || x == 639 || y == 0 || y == 127;
            if (gfx::physical_pixel(x, y + 40) != (border ? 7 : 0)) return false;
        }
    return true;
}

// Colour 12 is neither the frame's 7 nor the inside's 0, so the box counts as empty only if it was
// really redrawn.
void scribble_thumbnail_box() {
    gfx::set_colour(12);
    gfx::rectangle(gfx::RECT_FILL, 512, 0, 639, 127);
}

// The thumbnails come from library slots whose lengths differ from the work contour's, so
// borrowing the work buffer without restoring it would be noticed. The box stays empty when the
// number to show is 0 or the library has no contours, even though slot 1 still holds points.
TEST_F(Library, ThumbnailsLeaveTheWorkContourAlone) {
    fill_slot(1, core_test::square());
    fill_slot(2, row_of_points(30));
    set_work_contour(row_of_points(7));
    contours.cur_point = 12;
    const std::vector<uint8_t> buffer(contours.work_contour,
                                      contours.work_contour + contours.work_len);

    struct {
        int16_t show, lib_count;
        bool empty_box;
    } cases[] = {{0, 2, true}, {1, 0, true}, {1, 2, false}};
    for (const auto& c : cases) {
        // Gives each case its own label: 2, 10 and 12.
        SCOPED_TRACE(c.show * 10 + c.lib_count);
        library.lib_count = c.lib_count;
        scribble_thumbnail_box();
        draw_library_thumbnails(c.show);
        EXPECT_EQ(thumbnail_box_empty(), c.empty_box);
        EXPECT_EQ(contours.work_len, 21);
        EXPECT_EQ(contours.cur_point, 12);
        EXPECT_EQ(std::vector<uint8_t>(contours.work_contour, contours.work_contour + 21), buffer);
    }
}

// Contours count from 1, so 0 names none. The source starts as traced to make the fall back to the
// library visible.
TEST_F(Library, LoadBelowOneShowsTheErrorAndFallsBackToTheLibrary) {
    set_work_contour(core_test::square());
    library.contour_source = SRC_TRACED;
    expect_error("无笔划! ");
    EXPECT_EQ(load_contour(0), 0);
    EXPECT_EQ(library.contour_source, SRC_LIBRARY);
    EXPECT_EQ(work_points(), core_test::square());
    EXPECT_EQ(bells(), 11);
}

TEST_F(Library, LoadCopiesALibrarySlot) {
    fill_slot(3, row_of_points(12));
    // Returns the length in bytes, not points: 12 points give 36.
    EXPECT_EQ(load_contour(3), 36);
    EXPECT_EQ(work_points(), row_of_points(12));
}

TEST_F(Library, EnterTakesTheUndoCopyAndActivatesTheFirstPoint) {
    set_work_contour(core_test::square());
    // Starts at the third point, so that the 0 below can come only from entering.
    contours.cur_point = 6;
    enter_contour();
    EXPECT_EQ(contours.cur_point, 0);
    EXPECT_EQ(contours.cur_x, 40);
    EXPECT_EQ(contours.cur_y, 40);
    // Four points of three bytes, copied on entry, so an undo can return to the contour as it was
    // entered.
    EXPECT_EQ(contours.undo_len, 12);
    EXPECT_EQ(std::memcmp(contours.undo_contour, contours.work_contour, 12), 0);
    int16_t sx = 0, sy = 0;
    // The mouse pointer is moved onto the first point; grid_to_screen supplies the position to
    // expect.
    grid_to_screen(sx, sy, 40, 40);
    EXPECT_EQ(mouse_driver_x(), sx);
    EXPECT_EQ(mouse_driver_y(), sy);
}

// A contour of one point is still made active and gets the pointer, but its entry changes no pixel
// of the work area.
TEST_F(Library, EnterDrawsNoMarkForAOnePointContour) {
    set_work_contour({{SEG_LINE, 100, 120}});
    const auto before = core_test::screen_copy();
    enter_contour();
    const auto after = core_test::screen_copy();
    // The work area (physical x 0..511, y 40..479) is untouched.
    for (int y = 40; y < 480; ++y)
        for (int x = 0; x < 512; ++x)
            ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
    int16_t sx = 0, sy = 0;
    grid_to_screen(sx, sy, 100, 120);
    EXPECT_EQ(mouse_driver_x(), sx);
    EXPECT_EQ(mouse_driver_y(), sy);
    EXPECT_EQ(contours.cur_x, 100);
}

TEST_F(Library, EnterOnAnEmptyContourOnlyRedrawsThePanel) {
    contours.work_len = 0;
    // These values fit no empty contour, so finding them unchanged proves that neither the undo
    // copy nor the activation ran.
    contours.undo_len = 9;
    contours.cur_point = 3;
    enter_contour();
    EXPECT_EQ(contours.undo_len, 9);
    EXPECT_EQ(contours.cur_point, 3);
}

}  // namespace
