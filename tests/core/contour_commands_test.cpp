// Walking, storing, deleting and adding whole contours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/command_codes.h"
#include "core/commands.h"
#include "core/library_ops.h"
#include "input/event_host.h"
#include "model/glyph.h"
#include "model/model.h"
#include "platform/surface.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

namespace {

using core_test::bios_char;
using core_test::BIOS_ENTER;
using core_test::BIOS_ESC;
using core_test::EditorTest;
using core_test::row_of_points;
using core_test::set_work_contour;
using core_test::slot_points;
using core_test::work_points;

// Fixture for the contour commands. Its helpers put the model into a known state, with contours
// told apart by point count, so a test can run a command and see from the work contour alone which
// one is shown. They write the globals library, contours and slots directly and run no command, so
// fresh_model() must come first when a test loops over cases.
class ContourCommands : public EditorTest {
  protected:
    // Slot n holds n + 2 points (so every slot is told apart by its length).
    void fill_library(int count) {
        for (int n = 1; n <= LIBRARY_SLOTS; ++n) {
            uint8_t* slot = library_slot(n);
            std::memset(slot, 0, SLOT_SIZE);
            if (n > count) continue;
            const auto pts = row_of_points(n + 2);
            slot[0] = static_cast<uint8_t>(pts.size());
            std::memcpy(slot + 1, pts.data(), pts.size() * 3);
        }
        library.lib_count = static_cast<int16_t>(count);
    }
    // Builds the work contour from the same n + 2 rule instead of reading the slot, so it matches
    // the library only if fill_library() has filled slot n.
    void show_slot(int n) {
        library.lib_index = static_cast<int16_t>(n);
        library.contour_source = SRC_LIBRARY;
        set_work_contour(row_of_points(n + 2));
    }
    // Makes pts the active traced outline. The count 4 and index 2 are just plausible values: no
    // outlines are put into whole_glyph here, so use this for commands that act on the shown
    // contour, not for walking the glyph.
    void show_traced(const std::vector<control_point>& pts) {
        library.contour_source = SRC_TRACED;
        library.traced_count = 4;
        library.traced_index = 2;
        set_work_contour(pts);
    }
};

// One step of a walk. index and expected are slot numbers counted from 1; 0 is left for "no
// contour".
struct WalkCase {
    int count, index;
    int16_t code;
    int expected;
};

TEST_F(ContourCommands, NextAndPreviousWrapAroundTheLibrary) {
    // Both ends of a library of 3, both directions inside it, and a single contour, which follows
    // itself. From slot 3 of 3, next gives slot 1, recognised by its 3 points.
    const WalkCase cases[] = {
        {3, 3, CMD_NEXT_CONTOUR, 1}, {3, 1, CMD_PREVIOUS_CONTOUR, 3},
        {3, 1, CMD_NEXT_CONTOUR, 2}, {3, 2, CMD_PREVIOUS_CONTOUR, 1},
        {1, 1, CMD_NEXT_CONTOUR, 1},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.index << " " << c.code);
        fresh_model();
        fill_library(c.count);
        show_slot(c.index);
        // Moved off the start so that the reset to 0 after the walk can be seen.
        contours.cur_point = 3;
        run_command(c.code);
        EXPECT_EQ(library.lib_index, c.expected);
        EXPECT_EQ(work_points(), row_of_points(c.expected + 2));
        EXPECT_EQ(contours.cur_point, 0);  // entered afresh
        EXPECT_EQ(library.contour_source, SRC_LIBRARY);
    }
    EXPECT_EQ(bells(), 0);
}

TEST_F(ContourCommands, WalkingAnEmptySetShowsNoContourAndReentersTheOldOne) {
    // Two ways to walk the glyph's contours instead of the library's: Shift held down, or
    // restore_pending set without Shift. The glyph has none here, so each ends in the error.
    struct {
        const char* name;
        bool shift;
        bool restore_item;
        int16_t code;
    } cases[] = {
        {"Shift with +", true, false, CMD_NEXT_CONTOUR},
        {"Shift with -", true, false, CMD_PREVIOUS_CONTOUR},
        {"restore item", false, true, CMD_NEXT_CONTOUR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        fill_library(2);
        show_slot(2);
        set_shift(c.shift);
        interaction.restore_pending = c.restore_item ? 1 : 0;
        // Taken before the command and compared as a difference, so bells of earlier rows do not
        // count. An error message accounts for 11.
        const long bells_start = bells();
        expect_error("无笔划! ");
        run_command(c.code);
        set_shift(false);
        EXPECT_EQ(library.traced_index, 0);
        EXPECT_EQ(library.contour_source, SRC_LIBRARY);
        // The flag serves one walk and is cleared even when that walk fails; otherwise the next
        // plain walk would go to the glyph too.
        EXPECT_EQ(interaction.restore_pending, 0);
        // Slot 2 has 4 points: the contour active before the failed walk is back in the work
        // contour.
        EXPECT_EQ(work_points(), row_of_points(4));
        EXPECT_EQ(bells() - bells_start, 11);
        EXPECT_TRUE(host.steps.empty());
    }

    // The plain walk through an emptied library ends the same way.
    fresh_model();
    fill_library(0);
    library.lib_index = 0;
    // With no slot to reload from, a visible shape is needed to tell a contour that was kept from
    // one that was emptied.
    set_work_contour(core_test::square());
    expect_error("无笔划! ");
    run_command(CMD_NEXT_CONTOUR);
    EXPECT_EQ(library.lib_index, 0);
    EXPECT_EQ(work_points(), core_test::square());
}

TEST_F(ContourCommands, ShiftWalksTheGlyphAndAStoreBringsAContourIntoTheLibrary) {
    // Three blocks: the glyph's three outlines.
    glyph_fixtures::clear(glyph.glyph_bitmap);
    // The blocks start at 20, 80 and 140, far enough apart to give three separate outlines.
    for (int i = 0; i < 3; ++i)
        glyph_fixtures::fill_block(glyph.glyph_bitmap, 20 + 60 * i, 50, 20, 30);
    std::vector<std::vector<control_point>> outlines;
    // trace_outline() counts outlines from 0 and leaves its result in the work contour, so each is
    // copied out before the next trace, and before show_slot() overwrites it.
    for (int16_t n = 0; n < 3; ++n) {
        ASSERT_GT(trace_outline(n), 0);
        outlines.push_back(work_points());
    }
    fill_library(2);
    show_slot(2);
    set_glyph_contours(outlines);
    EXPECT_EQ(library.traced_count, 3);
    // 0 stands before the first contour, so the first step forward lands on 1.
    library.traced_index = 0;

    set_shift(true);
    // The fourth step wraps from 3 to 1; the step back after the loop wraps the other way, from 1
    // to 3.
    const int expected_walk[] = {1, 2, 3, 1};
    for (int expected : expected_walk) {
        run_command(CMD_NEXT_CONTOUR);
        EXPECT_EQ(library.traced_index, expected);
        EXPECT_EQ(library.contour_source, SRC_TRACED);
        EXPECT_EQ(work_points(), outlines[expected - 1]);
    }
    run_command(CMD_PREVIOUS_CONTOUR);
    EXPECT_EQ(library.traced_index, 3);
    EXPECT_EQ(work_points(), outlines[2]);
    set_shift(false);
    EXPECT_EQ(library.lib_index, 2) << "the library position is kept";

    expect_info("该笔划已存! ");
    // The active outline is a traced one, so it is appended: the library grows from 2 to 3 and the
    // new slot becomes the active library contour.
    run_command(CMD_STORE_CONTOUR);
    EXPECT_EQ(library.lib_count, 3);
    EXPECT_EQ(library.lib_index, 3);
    EXPECT_EQ(library.contour_source, SRC_LIBRARY);
    EXPECT_EQ(slot_points(3), outlines[2]);

    // From now on the plain keys walk the library again.
    run_command(CMD_NEXT_CONTOUR);
    // The walk starts from the slot just stored, 3 of 3, and so wraps to slot 1.
    EXPECT_EQ(library.lib_index, 1);
    EXPECT_EQ(work_points(), row_of_points(3));
    EXPECT_EQ(bells(), 1);
}

TEST_F(ContourCommands, AnEditOfAGlyphContourStaysWhenTheWalkGoesOn) {
    set_glyph_contours({row_of_points(3), row_of_points(4), row_of_points(5)});
    library.traced_index = 1;
    set_shift(true);
    run_command(CMD_NEXT_CONTOUR);  // to contour 2
    // cur_point is a byte offset at three bytes a point, so 3 means the second point, edited[1]
    // below.
    contours.cur_point = 3;
    contours.cur_x = 100;
    contours.cur_y = 101;
    run_command(CMD_MOVE_POINT);
    auto edited = row_of_points(4);
    edited[1] = {SEG_LINE, 100, 101};
    // A full round leaves contour 2 and comes back to it, so the edit can reappear only if it was
    // written back to the glyph on the way.
    for (int16_t code : {CMD_NEXT_CONTOUR, CMD_NEXT_CONTOUR, CMD_NEXT_CONTOUR})
        run_command(code);  // 3, 1, 2 again
    set_shift(false);
    EXPECT_EQ(library.traced_index, 2);
    EXPECT_EQ(work_points(), edited);
    EXPECT_EQ(whole_glyph.contours[1], edited);
    EXPECT_EQ(whole_glyph.contours[0], row_of_points(3)) << "the others are as they were";
    EXPECT_EQ(bells(), 0) << "no question, no message";
}

TEST_F(ContourCommands, GlyphContoursAreAddedBehindTheActiveOneAndDeleted) {
    set_glyph_contours({row_of_points(3), row_of_points(4)});
    library.contour_source = SRC_TRACED;
    library.traced_index = 1;
    // Kept equal to contour 1, because leaving a glyph contour takes the work contour over into
    // it; other points here would change the glyph.
    set_work_contour(row_of_points(3));
    run_command(CMD_ADD_GLYPH_CONTOUR);
    ASSERT_EQ(library.traced_count, 3);
    EXPECT_EQ(library.traced_index, 2);
    EXPECT_EQ(library.contour_source, SRC_TRACED);
    const std::vector<control_point> one = {{SEG_LINE, 10, 10}};
    EXPECT_EQ(work_points(), one);
    // The new contour takes position 2 and the old second one moves up to 3, with its points
    // unchanged.
    EXPECT_EQ(whole_glyph.contours[1], one);
    EXPECT_EQ(whole_glyph.contours[2], row_of_points(4));

    // "n" answers the question: nothing goes; "y" deletes the new one and the
    // one before it is shown.
    host.key(bios_char('n'));
    run_command(CMD_DELETE_GLYPH_CONTOUR);
    EXPECT_EQ(library.traced_count, 3);
    host.key(bios_char('y'));
    expect_info("该笔划已删! ");
    run_command(CMD_DELETE_GLYPH_CONTOUR);
    EXPECT_EQ(library.traced_count, 2);
    EXPECT_EQ(library.traced_index, 1);
    EXPECT_EQ(work_points(), row_of_points(3));
    EXPECT_EQ(whole_glyph.contours[1], row_of_points(4));

    // With a library contour active, the glyph keeps its contours.
    library.contour_source = SRC_LIBRARY;
    // No key is queued: with a library contour active the command ends before it asks.
    run_command(CMD_DELETE_GLYPH_CONTOUR);
    EXPECT_EQ(library.traced_count, 2);
    EXPECT_TRUE(host.steps.empty());
}

// One store and its outcome. expected_count is the library's size afterwards, and for a contour
// that is appended also the number of its slot.
struct StoreCase {
    const char* name;
    int stored;         // contours in the library
    bool traced;        // a traced outline is shown (else slot lib_index)
    int16_t lib_index;  // for a library contour
    int points;         // of the work contour
    const char* message;
    bool is_error;
    int expected_count;
    int16_t expected_source;
};

TEST_F(ContourCommands, StoreReportsEveryOutcome) {
    // The rows sit at the limits. 81 points are one too many for a slot, and slot 8 cannot be
    // stored to, so a traced outline is refused once 7 are held. In the last row the source is the
    // library but it has no slot to overwrite, so the contour is appended as slot 1.
    const StoreCase cases[] = {
        {"library contour overwrites its slot", 3, false, 2, 9, "该笔划已存! ", false, 3,
         SRC_LIBRARY},
        {"traced outline goes behind the last", 2, true, 0, 9, "该笔划已存! ", false, 3,
         SRC_LIBRARY},
        {"traced outline into a library of 7", 7, true, 0, 9, "笔划库已满! ", true, 7, SRC_TRACED},
        {"traced outline of 81 points", 2, true, 0, 81, "该笔划越界! ", true, 2, SRC_TRACED},
        {"empty library contour", 3, false, 1, 0, "该笔划为空! ", true, 3, SRC_LIBRARY},
        {"slot 8 of a library of 8", 8, false, 8, 5, "笔划库已满! ", true, 8, SRC_LIBRARY},
        {"a contour shown while the library is empty", 0, false, 0, 6, "该笔划已存! ", false, 1,
         SRC_LIBRARY},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        fill_library(c.stored);
        if (c.traced) {
            show_traced(row_of_points(c.points));
        } else {
            library.lib_index = c.lib_index;
            library.contour_source = SRC_LIBRARY;
            set_work_contour(row_of_points(c.points));
        }
        const long bells_start = bells();
        if (c.is_error) {
            expect_error(c.message);
        } else {
            expect_info(c.message);
        }
        run_command(CMD_STORE_CONTOUR);

        EXPECT_TRUE(host.steps.empty()) << "no message box";
        EXPECT_EQ(bells() - bells_start, c.is_error ? 11 : 1);
        EXPECT_EQ(library.lib_count, c.expected_count);
        EXPECT_EQ(library.contour_source, c.expected_source);
        // Stored or refused, the work contour keeps its points, so nothing drawn is lost by a full
        // library.
        EXPECT_EQ(work_points(), row_of_points(c.points));
        if (!c.is_error) {
            // Appended contours land in the last slot, which equals the new count; a library
            // contour goes back to its own slot. Slot 2 of 3 stays 2, while a traced outline added
            // to 2 becomes 3.
            const int slot = c.traced || c.stored == 0 ? c.expected_count : c.lib_index;
            EXPECT_EQ(library.lib_index, slot);
            EXPECT_EQ(slot_points(slot), row_of_points(c.points));
            EXPECT_EQ(library.lib_modified, 1);
        } else {
            EXPECT_EQ(library.lib_modified, 0);
            if (c.traced) {
                // After a refused traced outline lib_index stands on the last stored slot, 7 or 2
                // in these rows, while the source stays traced.
                EXPECT_EQ(library.lib_index, c.expected_count);
            }
        }
    }
}

TEST_F(ContourCommands, DeleteAsksAndShowsTheLastContour) {
    struct {
        const char* name;
        uint16_t answer;
        bool deleted;
    } cases[] = {
        {"y", bios_char('y'), true},  {"Enter", BIOS_ENTER, true},  {"Y", bios_char('Y'), true},
        {"n", bios_char('n'), false}, {"N", bios_char('N'), false}, {"Esc", BIOS_ESC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        fill_library(3);
        show_slot(1);
        // The answer is queued ahead of the message, in the order the command needs them. A
        // refusal shows no message, so none is expected then.
        host.key(c.answer);
        if (c.deleted) expect_info("该笔划已删! ");
        run_command(CMD_DELETE_CONTOUR);
        EXPECT_TRUE(host.steps.empty());
        if (c.deleted) {
            EXPECT_EQ(library.lib_count, 2);
            // Of slots with 3, 4 and 5 points the first goes and the others move down. The last
            // one is shown, not the one that took the deleted place.
            EXPECT_EQ(library.lib_index, 2);
            EXPECT_EQ(slot_points(1), row_of_points(4));  // the former slot 2
            EXPECT_EQ(work_points(), row_of_points(5));   // now the last slot
            EXPECT_EQ(library.lib_modified, 1);
        } else {
            EXPECT_EQ(library.lib_count, 3);
            EXPECT_EQ(library.lib_index, 1);
            EXPECT_EQ(work_points(), row_of_points(3));
            EXPECT_EQ(library.lib_modified, 0);
        }
    }
}

TEST_F(ContourCommands, DeletingTheOnlyContourEmptiesEverything) {
    fill_library(1);
    show_slot(1);
    host.key(bios_char('y'));
    expect_info("该笔划已删! ");
    run_command(CMD_DELETE_CONTOUR);
    EXPECT_EQ(library.lib_count, 0);
    EXPECT_EQ(library.lib_index, 0);
    EXPECT_EQ(contours.work_len, 0);
    // The whole buffer must be zero, not just the part work_len covers, so no old points remain
    // behind the end.
    for (int i = 0; i < CONTOUR_ROOM; ++i) ASSERT_EQ(contours.work_contour[i], 0) << i;
    // The thumbnail box is empty: only its frame is left.
    for (int y = 1; y < 127; ++y)
        for (int x = 513; x < 639; ++x) ASSERT_EQ(gfx::physical_pixel(x, y + 40), 0);

    // With the library empty, a further delete only reports it.
    expect_error("笔划库已空! ");
    run_command(CMD_DELETE_CONTOUR);
    EXPECT_TRUE(host.steps.empty());
}

TEST_F(ContourCommands, DeleteWithATracedOutlineShownDoesNothing) {
    fill_library(3);
    show_traced(core_test::square());
    // No answer is queued and no bell rings: the command returns before the question.
    run_command(CMD_DELETE_CONTOUR);
    EXPECT_EQ(library.lib_count, 3);
    EXPECT_EQ(work_points(), core_test::square());
    EXPECT_EQ(bells(), 0);
}

TEST_F(ContourCommands, AddStartsAOnePointContourUpToEightSlots) {
    // An empty library, a partly filled one, and the last size that still takes another contour. A
    // traced outline is shown first, so the switch to the library source is visible.
    for (int stored : {0, 3, 7}) {
        SCOPED_TRACE(stored);
        fresh_model();
        fill_library(stored);
        show_traced(core_test::square());
        run_command(CMD_ADD_CONTOUR);
        EXPECT_EQ(library.lib_count, stored + 1);
        EXPECT_EQ(library.lib_index, stored + 1);
        EXPECT_EQ(library.contour_source, SRC_LIBRARY);
        EXPECT_EQ(work_points(), (std::vector<control_point>{{SEG_LINE, 10, 10}}));
        EXPECT_EQ(contours.cur_point, 0);
        EXPECT_EQ(contours.cur_x, 10);
        EXPECT_EQ(contours.cur_y, 10);
        // The eighth contour lives in the work contour alone, which agrees with the store command
        // refusing slot 8.
        EXPECT_EQ(slot_points(stored + 1).size(), stored + 1 == 8 ? 0u : 1u);  // slot 8 stays empty
        EXPECT_EQ(bells(), 0);
    }
    // A ninth is refused.
    expect_error("笔划库已满! ");
    // The last round went from 7 to 8, so the library is already full here.
    run_command(CMD_ADD_CONTOUR);
    EXPECT_EQ(library.lib_count, 8);
    EXPECT_TRUE(host.steps.empty());
}

}  // namespace
