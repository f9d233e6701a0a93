/*
 * Runs the modal dialogs on scripted input and checks the text they draw, their answers, their
 * bells and the screen they leave. Keys and button states are queued on host before the call,
 * since a dialog returns only once it is answered. A check queued with a key runs before the
 * dialog acts on that key, so it sees the effect of the earlier keys only. Afterwards the queue
 * must be empty and the screen equal to the set-up's snapshot. The dialog calls take column before
 * row, shows_text row before column.
 */
#include "ui/dialog.h"

#include <cstring>
#include <string>

#include "ui_fixture.h"

namespace {

using namespace ui_test;

// Dialogs over a busy screen, so that the restore afterwards is checked to the
// pixel. The box is physical (150, 202)-(350, 340).
class DialogTest : public UiTest {
  protected:
    std::vector<uint8_t> before;
    void SetUp() override {
        UiTest::SetUp();
        fill_pattern();
        use_work_origin();
        before = snapshot();
    }
    void expect_restored() {
        EXPECT_EQ(snapshot(), before) << "the screen under the box was not put back";
    }
    // The empty box with its title is up.
    static void expect_box() {
        EXPECT_EQ(gfx::physical_pixel(150, 202), 1);
        EXPECT_EQ(gfx::physical_pixel(350, 340), 1);
        EXPECT_EQ(gfx::physical_pixel(200, 330), 7);
        EXPECT_TRUE(shows_text(14, 28, "消息框", 7, 1));
    }
};

TEST_F(DialogTest, ErrorMessageHasHeadingAndElevenBells) {
    host.key(ENTER, [&] {
        expect_box();
        EXPECT_TRUE(shows_text(17, 27, "错误:", 4, 7));
        EXPECT_TRUE(shows_text(18, 27, "文件错", 4, 7));
        EXPECT_TRUE(shows_text(19, 21, "按回车键或鼠标左钮返回!", 4, 7));
        // Counted while the box waits and again after the call: all eleven come before the key is
        // handled and none on closing.
        EXPECT_EQ(bells(), 11);
    });
    error_box("文件错");
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(bells(), 11);
    expect_restored();
}

TEST_F(DialogTest, InformationMessageRingsOnce) {
    host.key(ENTER, [&] {
        expect_box();
        // Without the heading the message moves up to row 17 and the return prompt to row 18.
        EXPECT_FALSE(shows_text(16, 27, "错误:", 1, 7));
        EXPECT_TRUE(cell_plain(16, 27, 7));
        EXPECT_TRUE(shows_text(17, 27, "已存入", 1, 7));
        EXPECT_TRUE(shows_text(18, 21, "按回车键或鼠标左钮返回!", 1, 7));
    });
    info_box("已存入");
    EXPECT_EQ(bells(), 1);
    expect_restored();
}

TEST_F(DialogTest, MessageClosesOnRightOrBothButtonsOnceReleased) {
    for (int pressed : {1, 2, 3}) {
        SCOPED_TRACE(pressed);
        // No key is queued, so only the mouse can close the box. The reset keeps the state of one
        // pass out of the next.
        mouse_driver_reset_state();
        interaction.mouse_present = 1;
        // Up, then held for three reads, then up again.
        host.buttons = {0, pressed, pressed, pressed, 0};
        message_box("好", 27, 17, 7, 1, 0);
        EXPECT_TRUE(host.buttons.empty()) << "returned before the button was released";
        EXPECT_EQ(mouse_device().buttons, 0);
        expect_restored();
    }
}

TEST_F(DialogTest, YesNoAnswers) {
    struct Case {
        std::vector<uint16_t> keys;
        uint8_t answer;
    } cases[] = {
        {{ENTER}, 'y'},       {{key_of('n')}, 'n'},
        {{key_of('Y')}, 'Y'}, {{key_of('x'), key_of('1'), BACKSPACE, key_of('N')}, 'N'},
        {{ESC}, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // i is captured by value because the check runs inside ask_yes_no, after this loop has
            // ended.
            host.key(c.keys[i], [&, i] {
                // The field shows the default until an answer is typed.
                EXPECT_TRUE(shows_text(20, 29, "Y", 7, 1)) << "key " << i;
                if (i == 0) {
                    EXPECT_TRUE(shows_text(17, 23, "编辑内容已改!", 1, 7));
                }
            });
        }
        uint8_t answer = 0;
        ask_yes_no("编辑内容已改!/是否存储(yY;nN):", answer, 23, 17);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(host.steps.empty());
        EXPECT_EQ(bells(), 0);
        expect_restored();
    }
}

// ask_number from a one-row prompt at (23, 17): the field is row 19, from column 27.
TEST_F(DialogTest, NumberKeys) {
    // result is 1 for Enter and 0 for Esc, but value can change either way: 3 then Esc leaves 3,
    // and a refused first key already turns the default 7 into 0. A field takes one digit fewer
    // than its width: at width 5 the keys 1 to 5 give 1234 and one bell. Backspace divides by ten,
    // 567 to 56.
    struct Case {
        const char* name;
        int16_t start, width;
        std::vector<uint16_t> keys;
        int16_t result, value;
        long bells;
    } cases[] = {
        {"default kept", 2, 2, {ENTER}, 1, 2, 0},
        {"one digit", 2, 2, {key_of('1'), ENTER}, 1, 1, 0},
        {"second digit rings", 2, 2, {key_of('1'), key_of('2'), ENTER}, 1, 1, 1},
        {"enter without digits rings",
         2,
         2,
         {key_of('1'), BACKSPACE, ENTER, key_of('3'), ENTER},
         1,
         3,
         1},
        {"esc first", 2, 2, {ESC}, 0, 2, 0},
        {"esc after typing", 2, 2, {key_of('3'), ESC}, 0, 3, 0},
        {"esc after a refused key", 7, 2, {key_of('x'), ESC}, 0, 0, 1},
        {"backspace at the start rings", 2, 2, {BACKSPACE, key_of('4'), ENTER}, 1, 4, 1},
        {"four digits of width 5",
         9,
         5,
         {key_of('1'), key_of('2'), key_of('3'), key_of('4'), key_of('5'), ENTER},
         1,
         1234,
         1},
        {"backspace divides",
         9,
         5,
         {key_of('5'), key_of('6'), key_of('7'), BACKSPACE, ENTER},
         1,
         56,
         0},
        {"refused keys ring", 9, 5, {key_of('a'), key_of('-'), key_of('8'), ENTER}, 1, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t k : c.keys) host.key(k);
        const long bells_at_start = bells();
        int16_t value = c.start;
        EXPECT_EQ(ask_number("代码:", 23, 17, value, c.width), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(bells() - bells_at_start, c.bells);
        EXPECT_TRUE(host.steps.empty());
        expect_restored();
    }
}

TEST_F(DialogTest, NumberFieldShowsDefaultThenTypedDigits) {
    host.key(key_of('7'), [] { EXPECT_TRUE(shows_text(19, 27, "1234_ ", 7, 1)); });
    // The first digit replaces the default instead of adding to it, and the spaces after the
    // cursor show that the longer old text was wiped.
    host.key(key_of('8'), [] { EXPECT_TRUE(shows_text(19, 27, "7_    ", 7, 1)); });
    host.key(BACKSPACE, [] { EXPECT_TRUE(shows_text(19, 27, "78_   ", 7, 1)); });
    host.key(ENTER, [] { EXPECT_TRUE(shows_text(19, 27, "7_    ", 7, 1)); });
    int16_t value = 1234;
    EXPECT_EQ(ask_number("代码:", 23, 17, value, 5), 1);
    EXPECT_EQ(value, 7);
    expect_restored();
}

TEST_F(DialogTest, PrintNumberWritesEachDigit) {
    gfx::set_viewport(0, 0, 639, 479);
    struct Case {
        int16_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {10, "10"}, {9999, "9999"}, {32767, "32767"}};
    for (const Case& c : cases) {
        EXPECT_EQ(print_number(c.value, 7, 1, 5, 10), 10 + int(std::strlen(c.text))) << c.value;
        EXPECT_TRUE(shows_text(5, 10, c.text, 7, 1)) << c.value;
    }
}

TEST_F(DialogTest, TextKeyClasses) {
    for (char c : std::string("azAZ09 :.\\/_-~!#$%&()@^{}'+,;=[]"))
        EXPECT_EQ(classify_text_key(key_of(c)), 1) << c;
    for (char c : std::string("*?\"<>|`")) EXPECT_EQ(classify_text_key(key_of(c)), 0) << c;
    EXPECT_EQ(classify_text_key(0x00B0), 0);  // a GB2312 byte
    EXPECT_EQ(classify_text_key(BACKSPACE), 2);
    // Enter and Esc get 0 just like refused characters, so a caller has to handle them apart from
    // the class.
    EXPECT_EQ(classify_text_key(ENTER), 0);
    EXPECT_EQ(classify_text_key(ESC), 0);
}

// ask_text as the open commands call it: width 18, at most 70 characters.
TEST_F(DialogTest, LongNameScrollsAndBackspaceScrollsBack) {
    const std::string first18 = "abcdefghijklmnopqr";
    host.type(first18.c_str());
    host.key(key_of('s'), [&] { EXPECT_TRUE(shows_text(19, 23, (first18 + "_").c_str(), 7, 1)); });
    // With 19 characters the field shows the last 18, b to s, and the cursor. Removing s brings
    // the a back; removing r leaves 17 and a blank where the cursor stood.
    host.key(BACKSPACE, [] { EXPECT_TRUE(shows_text(19, 23, "bcdefghijklmnopqrs_", 7, 1)); });
    host.key(BACKSPACE, [&] { EXPECT_TRUE(shows_text(19, 23, (first18 + "_").c_str(), 7, 1)); });
    host.key(ENTER, [] { EXPECT_TRUE(shows_text(19, 23, "abcdefghijklmnopq_ ", 7, 1)); });
    char buffer[71];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(ask_text("文件名:", buffer, 23, 17, 18, 70), 1);
    EXPECT_STREQ(buffer, "abcdefghijklmnopq");
    EXPECT_EQ(bells(), 0);
    expect_restored();
}

TEST_F(DialogTest, TextIgnoresOtherKeysAndRingsWhenFull) {
    host.type("c:\\a*?|");
    host.key(0x00B0);
    host.key(0x1E00);  // Alt+A: no character
    host.type(".b");
    // c:\a.b is 6 characters, so 64 more reach 70 and y is refused with the only bell. The *, ?
    // and | and the two raw codes are dropped silently.
    for (int i = 0; i < 64; ++i) host.key(key_of('x'));  // 70 in all, then one more
    host.key(key_of('y'));
    host.key(ENTER);
    char buffer[71] = {};
    EXPECT_EQ(ask_text("文件名:", buffer, 23, 17, 18, 70), 1);
    EXPECT_EQ(std::string(buffer), "c:\\a.b" + std::string(64, 'x'));
    EXPECT_EQ(bells(), 1);
    expect_restored();
}

TEST_F(DialogTest, TextCancelledAndEmpty) {
    host.type("abc");
    host.key(ESC);
    char buffer[71];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(ask_text("文件名:", buffer, 23, 17, 18, 70), 0);
    // Cancelling clears the 70 bytes of text and leaves the 71st alone.
    for (int i = 0; i < 70; ++i) ASSERT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[70], 'z');

    host.key(BACKSPACE);  // nothing to remove: silent
    host.key(ENTER);
    std::memset(buffer, 'z', sizeof buffer);
    // Enter on an empty field is an answer, not a cancel. The buffer starts with 0 both ways, so
    // only the result tells them apart.
    EXPECT_EQ(ask_text("文件名:", buffer, 23, 17, 18, 70), 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(bells(), 0);
    expect_restored();
}

TEST_F(DialogTest, PromptBoxReturnsTheRowAfterThePrompt) {
    // Each slash starts a new row: the prompt fills rows 17, 18 and 19, so 20 comes back.
    EXPECT_EQ(open_prompt_box("一/二/三", 23, 17, 7, 1), 20);
    expect_box();
    EXPECT_TRUE(shows_text(19, 23, "三", 1, 7));
    // One far block stays allocated while the box is up, so each open_prompt_box needs its
    // close_prompt_box.
    EXPECT_EQ(far_blocks_outstanding(), 1);
    close_prompt_box();
    expect_restored();
}

TEST_F(DialogTest, EndingTheRun) {
    // With a message exit_program ends the process, so it runs in a child whose status and output
    // can be read.
    ChildResult r = run_in_child([] { exit_program("Cannot open c:\\kelm.def"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "Cannot open c:\\kelm.def\n");

    r = run_in_child([] {
        // Without a message it leaves the screen in text mode 3 and returns, so its caller runs
        // on.
        exit_program(nullptr);
        std::printf("mode %d", gfx::video_mode());
    });
    EXPECT_EQ(r.exit_status, 99);  // it returned
    EXPECT_EQ(r.out, "mode 3");

    r = run_in_child([] {
        // message_box needs a far block; when the allocation fails it prints the text below,
        // without a newline, and exits with 1.
        far_fail_next_allocation();
        message_box("好", 27, 17, 7, 1, 0);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "No memoey!");
}

}  // namespace
