// Menu items turned into commands and edit functions.
#include <gtest/gtest.h>

#include "core/command_codes.h"
#include "core/commands.h"
#include "core/library_ops.h"
#include "input/event_host.h"
#include "input/key_codes.h"
#include "model/library_store.h"
#include "ui/menu.h"
#include "model/model.h"

namespace {

using core_test::EditorTest;
using core_test::set_work_contour;
using core_test::work_points;

using MenuAction = EditorTest;

TEST_F(MenuAction, EditItemsChooseTheFunctionAndItemZeroRestores) {
    set_work_contour(core_test::square());
    // The offset counts bytes, three to a point (kind, x, y), so 3 is point 1, the point the
    // command below changes. Set it before that command runs.
    contours.cur_point = 3;
    menu_action(1, 4);
    EXPECT_EQ(interaction.edit_function, 4);
    EXPECT_EQ(menu_state.edit_title_variant, 4);
    EXPECT_EQ(work_points(), core_test::square()) << "choosing changes no point";

    run_command(CMD_SET_LINE + 3);  // smooth both on point 1
    // Kept as a copy because the first restore replaces the work contour; the last check compares
    // against it.
    auto edited = work_points();
    menu_action(1, 0);
    EXPECT_EQ(interaction.edit_function, 0);
    EXPECT_EQ(menu_state.edit_title_variant, 0);
    EXPECT_EQ(work_points(), core_test::square()) << "the restore item undid the edit";
    // A second restore brings the edit back: the item swaps the two states rather than stepping
    // further into the past.
    menu_action(1, 0);
    EXPECT_EQ(work_points(), edited);
}

TEST_F(MenuAction, ContourItemsRunTheirCommands) {
    ASSERT_EQ(store_contour(), STORE_OK);  // the octagon in slot 1, as at start-up
    menu_action(2, 6);                     // add a contour
    EXPECT_EQ(library.lib_count, 2);
    // One point of three bytes; the octagon's eight points below make 24.
    EXPECT_EQ(contours.work_len, 3);

    menu_action(2, 1);  // previous: back to the octagon in slot 1
    EXPECT_EQ(library.lib_index, 1);
    EXPECT_EQ(contours.work_len, 24);

    // The restore items walk the traced set, empty here.
    for (int16_t item : {2, 3}) {
        SCOPED_TRACE(item);
        // Both items are refused with this message, and the checks after the call show that
        // neither leaves a restore pending nor changes the contour source.
        expect_error("无笔划! ");
        menu_action(2, item);
        EXPECT_EQ(interaction.restore_pending, 0);
        EXPECT_EQ(library.contour_source, SRC_LIBRARY);
        EXPECT_TRUE(host.steps.empty());
    }
}

TEST_F(MenuAction, ExitItemAndUnknownItems) {
    // Exit is the file menu's last item, whatever comes before it.
    const int16_t file_items = menu_table[MENU_FILE].item_count;
    // Items count from 0, so the last is item_count - 1, and item_count itself is the first
    // unknown item in the loop below.
    menu_action(0, int16_t(file_items - 1));
    EXPECT_EQ(interaction.last_key, KEY_ALT_F4);

    // Clears the key the exit item left, so that a key set by one of the unknown items would show.
    interaction.last_key = 0;
    const auto before = work_points();
    for (auto [menu, item] : {std::pair<int16_t, int16_t>{0, file_items},
                              {1, 7},
                              {1, -1},
                              {2, 8},
                              {3, 2},
                              {4, 0},
                              {-1, 0}}) {
        SCOPED_TRACE(testing::Message() << menu << "," << item);
        menu_action(menu, item);
        EXPECT_EQ(interaction.last_key, 0);
        EXPECT_EQ(interaction.edit_function, 0);
        EXPECT_EQ(library.lib_count, 1);
        EXPECT_EQ(work_points(), before);
    }
    // Checked once after the loop, so it covers each pair: unknown items are ignored silently,
    // with no error box.
    EXPECT_EQ(bells(), 0);
}

}  // namespace
