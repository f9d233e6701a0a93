// The undo history over the model alone: which changes are steps, what an
// undo and a redo bring back, and the number of steps kept.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/contour_edits.h"
#include "model/glyph.h"
#include "model/history.h"
#include "model/library_store.h"
#include "model/model.h"
#include "support/editor_test.h"

namespace {

// Each contour gets its own height, so a comparison tells at once which one is loaded. The x
// values start at 10 and differ from point to point.
GlyphContour row(int n, uint8_t y) {
    GlyphContour c;
    for (int i = 0; i < n; ++i) c.push_back({SEG_LINE, uint8_t(10 + i), y});
    return c;
}

GlyphContour work() {
    const auto* p = reinterpret_cast<const control_point*>(contours.work_contour);
    return GlyphContour(p, p + contours.work_len / 3);
}

// A glyph of three contours, the second active in the work contour; a
// library of one contour.
void start() {
    reset_model();
    const GlyphContour slot = row(3, 60);
    library_slot(1)[0] = 3;
    std::memcpy(library_slot(1) + 1, slot.data(), 9);
    set_glyph_contours({row(3, 10), row(4, 20), row(5, 30)});
    library.contour_source = SRC_TRACED;
    load_glyph_contour(2);
    // Comes last, so that building the glyph is no step and this state is the one behind which no
    // undo goes.
    history_reset();
}

// Copies of all that an undo or a redo is expected to restore here. snapshot() fills the members
// by position, so a new one has to be added at the same place in both; the defaulted comparison
// then includes it by itself.
struct Snapshot {
    std::vector<GlyphContour> glyph;
    std::vector<uint8_t> library, bitmap;
    GlyphContour work;
    int16_t lib_count, traced_index, source, cur_point;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    return {whole_glyph.contours,
            std::vector<uint8_t>(library.stroke_library,
                                 library.stroke_library + sizeof library.stroke_library),
            std::vector<uint8_t>(glyph.glyph_bitmap, glyph.glyph_bitmap + GLYPH_CELLS),
            work(),
            library.lib_count,
            library.traced_index,
            library.contour_source,
            contours.cur_point};
}

TEST(History, EveryKindOfChangeIsOneStepUndoneAndRedone) {
    struct Case {
        const char* name;
        void (*change)();
        void (*walk_first)() = nullptr;  // to the contour edited: no step
    };
    const Case cases[] = {
        {"a point of the glyph's contour", [] { move_point_to(3, 99, 98); }},
        {"a point deleted and another added in one event",
         [] {
             // Two edits before a single commit make a single step. The contour goes from four
             // points to three and back to four, so its length alone would not show the change.
             delete_point_at(0);
             insert_point_after(0, 1, 2);
         }},
        {"a library contour's point", [] { move_point_to(0, 5, 5); },
         [] {
             // Going over to the library changes the source, the index and the work contour, yet
             // must count as walking, not as an edit.
             library.contour_source = SRC_LIBRARY;
             library.lib_index = 1;
             copy_slot_into_work(1);
         }},
        {"a store into the library",
         [] {
             library.lib_index = 2;
             library.lib_count = 2;
             store_contour();
         }},
        {"a contour added to the glyph", [] { add_glyph_contour(7, 7); }},
        {"a contour deleted from the glyph", [] { delete_glyph_contour(); }},
        {"an open: new ink, a new glyph",
         [] {
             // The ink, the list of contours and the loaded contour all change before the one
             // commit, so one undo has to bring all of them back together.
             glyph.glyph_bitmap[1000] = CELL_INK;
             set_glyph_contours({row(2, 50)});
             load_glyph_contour(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (c.walk_first) {
            c.walk_first();
            // Committed apart from the change, so that the walk is shown to add no step and the
            // snapshot taken next is the state the undo must return to.
            history_commit();
            ASSERT_EQ(history_undo_steps(), 0u);
        }
        const Snapshot before = snapshot();
        c.change();
        history_commit();
        const Snapshot after = snapshot();
        // A change that altered nothing would make the comparisons below meaningless.
        ASSERT_FALSE(after == before);
        EXPECT_EQ(history_undo_steps(), 1u);

        ASSERT_TRUE(history_undo());
        EXPECT_TRUE(snapshot() == before);
        EXPECT_FALSE(history_undo()) << "nothing before the start";
        // This commit must not drop the step ahead either, as the redo on the next line still
        // needs it.
        history_commit();  // an undo is no step of its own
        ASSERT_TRUE(history_redo());
        EXPECT_TRUE(snapshot() == after);
        EXPECT_FALSE(history_redo());
    }
}

TEST(History, AWalkIsNoStepAndAnUndoComesBackToTheContourEdited) {
    start();
    move_point_to(0, 50, 51);
    history_commit();
    // The edit has to go into the glyph before the next contour is loaded, since loading replaces
    // the work contour that holds it.
    keep_work_contour_in_glyph();
    load_glyph_contour(3);  // walked on
    contours.cur_point = 6;
    history_commit();
    EXPECT_EQ(history_undo_steps(), 1u);

    ASSERT_TRUE(history_undo());
    EXPECT_EQ(library.traced_index, 2) << "the contour the edit was made on";
    EXPECT_EQ(work(), row(4, 20));
    EXPECT_EQ(whole_glyph.contours[1], row(4, 20));
    // The redo returns to the state the undo was called from, with the third contour loaded and
    // offset 6 active, not to the moment just after the edit.
    ASSERT_TRUE(history_redo());
    EXPECT_EQ(library.traced_index, 3) << "where the walk had gone";
    EXPECT_EQ(contours.cur_point, 6);
    EXPECT_EQ(whole_glyph.contours[1][0], (control_point{SEG_LINE, 50, 51}));

    // A new edit after an undo drops the step ahead.
    ASSERT_TRUE(history_undo());
    // At this point one step lies ahead and none behind. The new edit takes the place of the step
    // ahead, which leaves one to undo and none to redo.
    move_point_to(3, 1, 1);
    history_commit();
    EXPECT_EQ(history_redo_steps(), 0u);
    EXPECT_EQ(history_undo_steps(), 1u);
}

TEST(History, KeepsTheLastStepsOnly) {
    start();
    for (size_t i = 0; i < HISTORY_STEPS + 20; ++i) {
        // Every round gives another position, since x runs from 0 to 199 and y then goes up by
        // one. Each commit therefore sees a real change and adds a step.
        move_point_to(0, uint8_t(i % 200), uint8_t(i / 200));
        history_commit();
    }
    EXPECT_EQ(history_undo_steps(), HISTORY_STEPS);
    // Undoes until nothing is left. Of HISTORY_STEPS + 20 edits the last HISTORY_STEPS are undone,
    // which leaves the first 20; the 20th has i = 19, so the point is at 19, 0.
    while (history_undo()) {}
    // The oldest kept state: the 20th edit.
    EXPECT_EQ(work()[0], (control_point{SEG_LINE, 19, 0}));
}

}  // namespace
