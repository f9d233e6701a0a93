// The delivery rule of the headless host, driven by a small loop that polls
// the services the way the editor does; no launcher involved.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/host_headless.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "support/headless.h"
#include "support/temp_dir.h"
#include "support/editor_test.h"

namespace {

struct Ended {
    int status;
    std::string message;
};

void throw_ending(int status, const std::string& message) { throw Ended{status, message}; }

int dumps_written = 0;
void count_dump(FILE* out) {
    ++dumps_written;
    std::fprintf(out, "keys_buffered: %d\n", keyboard_empty() ? 0 : 1);
}

class Delivery : public ::testing::Test {
  protected:
    void SetUp() override {
        editor_test::reset_editor_state();
        dumps_written = 0;
        dir_ = temp_.str();
    }
    void TearDown() override { set_host(nullptr); }
    test_support::TempDir temp_{"glyphed-host"};

    HeadlessHost& start(const std::string& script) {
        Script s;
        std::string error;
        EXPECT_TRUE(s.open_text(script, error)) << error;
        host_ = std::make_unique<HeadlessHost>(std::move(s), count_dump);
        host_->set_ending(throw_ending);
        set_host(host_.get());
        return *host_;
    }
    // Function 3 as the editor calls it.
    static uint16_t read_buttons() {
        uint16_t ax = 3, bx = 0, cx = 0, dx = 0;
        mouse_call(ax, bx, cx, dx);
        return bx;
    }
    static void reset_driver() {
        uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
        mouse_call(ax, bx, cx, dx);
    }

    std::string dir_;
    std::unique_ptr<HeadlessHost> host_;
};

TEST_F(Delivery, KeysWaitForAnEmptyBufferAndExtendedKeysReadInTwo) {
    HeadlessHost& h = start("key a\nkey PgDn\nkey b\n");
    EXPECT_TRUE(console_key_ready());  // a delivered
    EXPECT_TRUE(console_key_ready());  // a still there: PgDn waits
    EXPECT_EQ(h.next_line_index(), 1u);
    EXPECT_EQ(console_read_char(), 'a');
    EXPECT_EQ(console_read_char(), 0);  // PgDn delivered by this read's poll
    EXPECT_EQ(h.next_line_index(), 2u);
    EXPECT_TRUE(console_key_ready());  // its scan code is still pending: b waits
    EXPECT_EQ(h.next_line_index(), 2u);
    EXPECT_EQ(console_read_char(), 0x51);
    EXPECT_EQ(bios_read_key(), 0x3062);
    EXPECT_TRUE(h.finished());
}

TEST_F(Delivery, DumpRunsOnlyAfterEarlierKeysAreTaken) {
    std::string path = dir_ + "/d.txt";
    start("key x\ndump " + path + "\nkey q\n");
    EXPECT_TRUE(console_key_ready());
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(dumps_written, 0);
    EXPECT_EQ(console_read_char(), 'x');
    EXPECT_FALSE(console_key_ready());  // the dump runs at this poll
    EXPECT_EQ(dumps_written, 1);
    EXPECT_EQ(headless::parse_dump(path)["keys_buffered"], "0");
    EXPECT_EQ(console_read_char(), 'q');
}

TEST_F(Delivery, MouseLinesWaitUntilThePreviousOneWasRead) {
    reset_driver();
    // A key typed while the left button is held.
    start("mouse 100 120 left\nkey a\nmouse 100 120 none\nshot " + dir_ + "/s.png\n");
    EXPECT_FALSE(console_key_ready());  // mouse line 1 delivered
    EXPECT_TRUE(console_key_ready());   // key a: it only needs an empty buffer
    EXPECT_TRUE(console_key_ready());   // mouse line 2 waits for a pointer read
    EXPECT_EQ(mouse_device().buttons, 1);
    EXPECT_EQ(read_buttons(), 1);  // this read sees the press
    EXPECT_EQ(read_buttons(), 0);  // its poll brings the release
    EXPECT_EQ(console_read_char(), 'a');
    // The shot needs the key taken and the release seen: both hold now.
    EXPECT_FALSE(console_key_ready());         // the shot runs at this poll
    EXPECT_THROW(console_key_ready(), Ended);  // and the script is over
    EXPECT_EQ(headless::read_shot(dir_ + "/s.png").size(), 640u * 480u);
}

TEST_F(Delivery, WithoutADriverMouseLinesCountAsSeenAtOnce) {
    mouse_device().present = false;
    HeadlessHost& h = start("mouse 1 1 left\nmouse 2 2 none\nkey z\n");
    console_key_ready();
    console_key_ready();
    EXPECT_EQ(console_read_char(), 'z');
    EXPECT_TRUE(h.finished());
}

TEST_F(Delivery, ShiftStaysAsTheLastKeyLineLeftIt) {
    reset_driver();
    start("key A\nmouse 5 5 none\nkey b\n");
    EXPECT_EQ(console_read_char(), 'A');
    EXPECT_EQ(bios_shift_flags() & 3, 2);
    read_buttons();  // delivers the mouse line
    EXPECT_EQ(bios_shift_flags() & 3, 2);
    EXPECT_EQ(console_read_char(), 'b');
    EXPECT_EQ(bios_shift_flags() & 3, 0);
}

TEST_F(Delivery, AnExhaustedScriptEndsOnlyWhenTheEditorWaits) {
    start("key a\n");
    EXPECT_TRUE(console_key_ready());
    EXPECT_TRUE(console_key_ready());  // a poll with a key buffered is not waiting
    EXPECT_EQ(console_read_char(), 'a');
    try {
        console_key_ready();
        FAIL() << "no ending";
    } catch (const Ended& e) {
        EXPECT_EQ(e.status, 3);
        EXPECT_EQ(e.message, "script ended while waiting for input");
    }
}

TEST_F(Delivery, ALineTheEditorNeverTakesEndsTheRunInsteadOfHanging) {
    reset_driver();
    start("mouse 1 1 left\nmouse 1 1 none\n");
    try {
        for (;;) console_key_ready();  // never reads the pointer
    } catch (const Ended& e) {
        EXPECT_EQ(e.status, 3);
        EXPECT_NE(e.message.find("line 2"), std::string::npos) << e.message;
    }
}

TEST_F(Delivery, UnwritableShotEndsWithStatusTwo) {
    start("shot /nonexistent/dir/s.png\n");
    try {
        console_key_ready();
        FAIL() << "no ending";
    } catch (const Ended& e) {
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.message.rfind("line 1: ", 0), 0u) << e.message;
    }
}

TEST_F(Delivery, AMouseLineWaitsUntilAnExtendedKeyIsReadWhole) {
    reset_driver();
    HeadlessHost& h = start("key PgDn\nmouse 300 300 none\n");
    EXPECT_EQ(console_read_char(), 0);
    EXPECT_EQ(console_read_char(), 0x51);  // its poll is no wait: the mouse line stays
    EXPECT_EQ(h.next_line_index(), 1u);
    uint16_t ax = 4, bx = 0, cx = 20, dx = 30;  // the command moves the pointer
    mouse_call(ax, bx, cx, dx);
    EXPECT_FALSE(console_key_ready());  // the next wait takes the line
    EXPECT_EQ(mouse_driver_x(), 300);
}

TEST_F(Delivery, APointerReadAfterOtherDriverCallsIsNoWait) {
    reset_driver();
    HeadlessHost& h = start("mouse 5 45 both\nmouse 200 300 both\nmouse 200 300 none\n");
    console_key_ready();
    EXPECT_EQ(read_buttons(), 3);
    // Limits set between two reads: the second still reads the first line.
    uint16_t ax = 8, bx = 0, cx = 40, dx = 479;
    mouse_call(ax, bx, cx, dx);
    EXPECT_EQ(read_buttons(), 3);
    EXPECT_EQ(mouse_driver_x(), 5);
    EXPECT_EQ(h.next_line_index(), 1u);
    // Reads in a row with nothing in between wait: each takes the next line.
    EXPECT_EQ(read_buttons(), 3);
    EXPECT_EQ(mouse_driver_x(), 200);
    EXPECT_EQ(read_buttons(), 0);
    EXPECT_TRUE(h.finished());
}

TEST_F(Delivery, FlushDropsTypedKeysWithoutTakingTheNextLine) {
    HeadlessHost& h = start("key a\nkey b\n");
    console_key_ready();
    console_flush_keys();
    EXPECT_EQ(h.next_line_index(), 1u);
    EXPECT_EQ(console_read_char(), 'b');
}

}  // namespace
