// The driver's hide counter and limits, and the wrappers the editor calls.
#include <gtest/gtest.h>

#include "input/mouse.h"
#include "model/model.h"
#include "platform/host_headless.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "support/editor_test.h"

namespace {

class Mouse : public ::testing::Test {
  protected:
    void SetUp() override { editor_test::reset_editor_state(); }
    void TearDown() override { set_host(nullptr); }
};

TEST_F(Mouse, StartUpFindsTheDriverAndKeepsThePointerHidden) {
    mouse_start();
    EXPECT_EQ(interaction.mouse_present, 1);
    EXPECT_FALSE(mouse_pointer_shown());
    mouse_show();
    EXPECT_TRUE(mouse_pointer_shown());
    // Shows never go below zero; every hide needs its show.
    mouse_show();
    EXPECT_EQ(mouse_hide_counter(), 0);
    mouse_hide();
    mouse_hide();
    mouse_show();
    EXPECT_FALSE(mouse_pointer_shown());
    mouse_show();
    EXPECT_TRUE(mouse_pointer_shown());
}

TEST_F(Mouse, LimitsApplyToReportedAndMovedPositions) {
    mouse_start();
    mouse_device().x = 600;
    mouse_device().y = 10;
    mouse_limit(0, 511, 40, 479);  // the drag range
    mouse_read();
    EXPECT_EQ(mouse_regs.cx, 511);
    EXPECT_EQ(mouse_regs.dx, 40);
    mouse_move_to(700, 470);
    mouse_read();
    EXPECT_EQ(mouse_regs.cx, 511);
    EXPECT_EQ(mouse_regs.dx, 470);
    // After the drag the whole screen is reachable again.
    mouse_limit(0, 639, 0, 479);
    mouse_device().x = 639;
    mouse_device().y = 0;
    mouse_read();
    EXPECT_EQ(mouse_regs.cx, 639);
    EXPECT_EQ(mouse_regs.dx, 0);
    // Limits given the wrong way round are taken in order.
    uint16_t ax = 7, bx = 0, cx = 300, dx = 100;
    mouse_call(ax, bx, cx, dx);
    EXPECT_EQ(mouse_driver_x(), 300);
    // Move-to passes its own words; mouse_regs keeps the last read's.
    mouse_move_to(150, 200);
    EXPECT_EQ(mouse_regs.ax, 4);
    EXPECT_EQ(mouse_regs.cx, 639);
}

TEST_F(Mouse, WithoutADriverTheWrappersDoNothing) {
    mouse_device().present = false;
    mouse_start();
    EXPECT_EQ(interaction.mouse_present, 0);
    editor_test::ScriptHost host;
    set_host(&host);
    mouse_regs = {9, 9, 9, 9};
    mouse_show();
    mouse_hide();
    mouse_move_to(10, 10);
    mouse_limit(0, 1, 0, 1);
    EXPECT_EQ(mouse_regs.ax, 9);
    EXPECT_EQ(mouse_regs.cx, 9);
    EXPECT_EQ(host.pointer_reads, 0);
    EXPECT_FALSE(mouse_pointer_shown());
    EXPECT_EQ(mouse_device().x, 0);
}

TEST_F(Mouse, PointerReadPollsTheHostFirst) {
    mouse_start();
    editor_test::ScriptHost host;
    set_host(&host);
    mouse_read();
    EXPECT_EQ(host.pointer_reads, 1);
    EXPECT_EQ(host.key_polls, 0);
}

// wait_enter_or_click on a script; returns how many lines it took.
size_t wait_on(const char* script) {
    Script s;
    std::string error;
    EXPECT_TRUE(s.open_text(script, error)) << error;
    HeadlessHost host(std::move(s));
    set_host(&host);
    wait_enter_or_click();
    set_host(nullptr);
    return host.next_line_index();
}

TEST_F(Mouse, WaitEndsOnEnterOrOnAReleasedButton) {
    mouse_start();
    // Enter; an extended key before it is read as two characters and ignored.
    EXPECT_EQ(wait_on("key Up\nkey Enter\nkey x\n"), 2u);
    // Any button, once every button is up again.
    EXPECT_EQ(wait_on("mouse 1 1 right\nmouse 1 1 none\nkey x\n"), 2u);
    EXPECT_EQ(wait_on("mouse 1 1 both\nmouse 1 1 left\nmouse 1 1 none\nkey x\n"), 3u);
}

TEST_F(Mouse, WaitWithAButtonHeldReturnsOnlyAfterTheRelease) {
    mouse_start();
    mouse_device().buttons = 1;
    // The left button held for four reads, let go at the fifth.
    editor_test::ScriptHost host;
    host.buttons = {1, 1, 1, 1, 0};
    set_host(&host);
    wait_enter_or_click();
    EXPECT_EQ(host.pointer_reads, 5);
    EXPECT_EQ(mouse_regs.bx, 0);
}

TEST_F(Mouse, WaitWithoutADriverTakesOnlyEnter) {
    mouse_device().present = false;
    mouse_start();
    EXPECT_EQ(wait_on("mouse 1 1 left\nmouse 1 1 none\nkey a\nkey Enter\nkey x\n"), 4u);
}

TEST_F(Mouse, ReadKeyGivesScanAndCharacter) {
    keyboard_push(0x1C0D);
    keyboard_push(0x4800);
    EXPECT_EQ(read_key(), 0x1C0D);
    EXPECT_EQ(read_key(), 0x4800);
}

}  // namespace
