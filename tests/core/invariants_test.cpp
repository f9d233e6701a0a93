// The editor's state checks on sound states and on states broken one way at
// a time: each broken state is refused and the fault is named.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/invariants.h"
#include "model/model.h"
#include "platform/farmem.h"
#include "platform/mouse_driver.h"
#include "support/editor_test.h"

namespace {

// Calls the driver with only the function number set and drops what it returns. Function 1 shows
// the pointer and lowers the hide counter, 2 hides it and raises the counter.
void mouse_function(uint16_t function) {
    uint16_t ax = function, bx = 0, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
}
// The driver counts hides; a reset leaves it at 1 (hidden).
void set_hide_counter(int n) {
    while (mouse_hide_counter() > n) mouse_function(1);
    while (mouse_hide_counter() < n) mouse_function(2);
}

// Saved screens held for the test's lifetime.
struct FarBlocks {
    // The checks count blocks, not bytes, so a small size does for a whole screen.
    explicit FarBlocks(int n) {
        for (int i = 0; i < n; ++i) blocks.push_back(far_alloc(16));
    }
    // Gives the blocks back at the end of the scope, so the next check starts from the old count
    // again.
    ~FarBlocks() {
        for (uint8_t* b : blocks) far_free(b);
    }
    std::vector<uint8_t*> blocks;
};

// Starts each test from a sound state whose exact sizes the cases rely on, and notes how many
// blocks were already out, since the checks compare against that number.
class Invariants : public ::testing::Test {
  protected:
    void SetUp() override {
        editor_test::reset_editor_state();
        // The exit check looks at the hide counter only when a mouse is present.
        interaction.mouse_present = 1;
        saved_before = far_blocks_outstanding();
        // The start-up state holds a contour of 8 points and one library slot.
        ASSERT_EQ(contours.work_len, 24);
        // The offsets in the cases follow from these sizes: eight points of three bytes start at 0
        // to 21, so 24 is the first offset past the contour.
        ASSERT_EQ(library.lib_count, 1);
    }
    void TearDown() override { reset_model(); }
    long saved_before = 0;
};

// change breaks one thing in the reset state, and named is the piece of text by which the fault
// must be recognised.
struct Case {
    const char* what;
    std::function<void()> change;
    const char* named;  // part of the fault; nullptr: the state stays sound
};

// Limits are tested from both sides. Lengths 987 and 990 are both multiples of 3, so only the room
// can refuse the second; a slot may hold 80 points but not 81, and the pointer may be hidden four
// deep but not five.
TEST_F(Invariants, WaitCheckNamesEachBrokenState) {
    const Case cases[] = {
        {"start-up state", [] {}, nullptr},
        {"work length not a multiple of 3", [] { contours.work_len = 25; }, "work_len 25"},
        {"negative work length", [] { contours.work_len = -3; }, "work_len -3"},
        {"work contour filling the room but the copied points", [] { contours.work_len = 987; },
         nullptr},
        {"work contour past the room", [] { contours.work_len = 990; }, "work_len 990"},
        {"undo length not a multiple of 3", [] { contours.undo_len = 26; }, "undo_len 26"},
        {"undo contour past the room", [] { contours.undo_len = 990; }, "undo_len 990"},
        {"active point at the end", [] { contours.cur_point = 24; }, "cur_point 24"},
        {"active point between points", [] { contours.cur_point = 4; }, "cur_point 4"},
        {"active point before the contour", [] { contours.cur_point = -3; }, "cur_point -3"},
        {"empty contour, any active point",
         [] {
             // With no points there is nothing for cur_point to match, so even 30 passes.
             contours.work_len = 0;
             contours.cur_point = 30;
         },
         nullptr},
        {"fitting mark left on a point", [] { contours.work_contour[3] = 11; },
         "point at 3 has kind byte 11"},
        {"high bit left on the last point", [] { contours.work_contour[21] = 0x83; },
         "point at 21 has kind byte 131"},
        {"every library slot used", [] { library.lib_count = LIBRARY_SLOTS; }, nullptr},
        {"nine contours", [] { library.lib_count = LIBRARY_SLOTS + 1; }, "lib_count 9"},
        {"negative contour count", [] { library.lib_count = -1; }, "lib_count -1"},
        {"full slot", [] { library_slot(1)[0] = SLOT_POINTS; }, nullptr},
        {"slot over its points",
         [] {
             // The count is raised as well, so that slot 2 is one of the slots in use.
             library.lib_count = 2;
             library_slot(2)[0] = SLOT_POINTS + 1;
         },
         "slot 2 holds 81 points"},
        {"pointer hidden four deep", [] { set_hide_counter(MAX_NESTED_POINTER_HIDES); }, nullptr},
        {"pointer hidden five deep", [] { set_hide_counter(MAX_NESTED_POINTER_HIDES + 1); },
         "pointer hide counter 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case, so that a reported fault can come only from the current
        // change.
        editor_test::reset_editor_state();
        c.change();
        const std::string fault = check_wait_invariants(saved_before);
        // Looks for a part of the text, which leaves the rest of the wording free; a sound state
        // must give exactly the empty string.
        if (c.named)
            EXPECT_NE(fault.find(c.named), std::string::npos) << "fault: \"" << fault << "\"";
        else
            EXPECT_EQ(fault, "");
    }
}

TEST_F(Invariants, WaitCheckCountsOnlyTheScreensSavedSinceTheStart) {
    {
        // The full allowance at once is still sound; the limit itself is included.
        FarBlocks nested{int(MAX_NESTED_SAVED_SCREENS)};
        EXPECT_EQ(check_wait_invariants(saved_before), "");
    }
    {
        // One more than allowed. The 5 in the expected text also ties the limit to 4.
        FarBlocks leaked{int(MAX_NESTED_SAVED_SCREENS) + 1};
        EXPECT_NE(check_wait_invariants(saved_before).find("5 saved screens outstanding"),
                  std::string::npos);
        // Blocks held before the editor started are not its own.
        EXPECT_EQ(check_wait_invariants(saved_before + 1), "");
    }
    // More given back than taken.
    EXPECT_NE(check_wait_invariants(saved_before + 1).find("-1 saved screens"), std::string::npos);
}

// Stricter than the check while waiting: there a few saved screens and hides may be nested, but
// after the main loop a single one of either is a fault.
TEST_F(Invariants, ExitCheckWantsEveryScreenBackAndThePointerShown) {
    set_hide_counter(0);
    EXPECT_EQ(check_exit_invariants(saved_before), "");
    {
        FarBlocks leaked(1);
        EXPECT_EQ(check_exit_invariants(saved_before), "1 saved screens never given back");
        // A baseline one higher accounts for the held block, so nothing is left over.
        EXPECT_EQ(check_exit_invariants(saved_before + 1), "");
    }
    set_hide_counter(1);
    EXPECT_EQ(check_exit_invariants(saved_before), "pointer hide counter 1 after the main loop");
    // Without a driver the counter means nothing.
    interaction.mouse_present = 0;
    EXPECT_EQ(check_exit_invariants(saved_before), "");
}

}  // namespace
