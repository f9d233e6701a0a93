// Set-up of the editor core and input tests: the editor's state reset with a
// pointer device and the scripted host installed (support/editor_test.h),
// key words, and contours put into and read from the model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/editor.h"
#include "input/events.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/console.h"
#include "platform/font.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "support/editor_test.h"

namespace core_test {

constexpr uint16_t BIOS_ENTER = editor_test::ENTER;
constexpr uint16_t BIOS_ESC = editor_test::ESC;

// BIOS word of a printable key (only the character matters to the editor,
// except for Enter and Esc).
inline uint16_t bios_char(char c) {
    return static_cast<uint16_t>(0x3500 | static_cast<uint8_t>(c));
}
// BIOS word of an extended key given by its key code (scan * 256).
inline uint16_t bios_extended(int16_t code) { return static_cast<uint16_t>(code); }

using editor_test::ScriptHost;
using editor_test::shows_text;

// A contour of points given as {kind, x, y}, as if just loaded (no
// unstored edits).
inline void set_work_contour(const std::vector<control_point>& points) {
    if (!points.empty()) std::memcpy(contours.work_contour, points.data(), points.size() * 3);
    contours.work_len = static_cast<int16_t>(points.size() * 3);
    std::memcpy(loaded_contour.bytes, contours.work_contour, size_t(contours.work_len));
    loaded_contour.len = contours.work_len;
}

inline std::vector<control_point> work_points() {
    std::vector<control_point> out(contours.work_len / 3);
    if (!out.empty()) std::memcpy(out.data(), contours.work_contour, out.size() * 3);
    return out;
}

inline std::vector<control_point> slot_points(int n) {
    const uint8_t* slot = library_slot(n);
    std::vector<control_point> out(slot[0]);
    if (!out.empty()) std::memcpy(out.data(), slot + 1, out.size() * 3);
    return out;
}

inline std::vector<control_point> square(uint8_t kind = SEG_LINE) {
    return {{kind, 40, 40}, {kind, 40, 200}, {kind, 200, 200}, {kind, 200, 40}};
}

// n points in a row (kinds SEG_LINE), distinct positions.
inline std::vector<control_point> row_of_points(int n) {
    std::vector<control_point> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({SEG_LINE, static_cast<uint8_t>(i % 250 + 2),
                       static_cast<uint8_t>(10 + (i / 250) * 20)});
    return pts;
}

inline std::vector<uint8_t> screen_copy() {
    const uint8_t* m = gfx::memory();
    return std::vector<uint8_t>(m, m + gfx::WIDTH * gfx::HEIGHT);
}

// Fresh model and screen with the work origin, the test host installed, and
// a pointer device present unless a test says otherwise. Every test checks
// that the pointer's hide and show calls balanced out.
class EditorTest : public ::testing::Test {
  protected:
    ScriptHost host;
    int hide_counter_before = 0;
    long bells_before = 0;
    bool check_pointer_balance = true;

    void SetUp() override {
        editor_test::reset_editor_state();
        set_event_hooks(editor_event_hooks());
        set_host(&host);
        use_mouse(true);
        // Start hidden, so a show without its hide shows in the counter too.
        if (mouse_pointer_shown()) mouse_hide();
        bells_before = console_bell_count();
        hide_counter_before = mouse_hide_counter();
    }

    void TearDown() override {
        set_host(nullptr);
        if (check_pointer_balance) {
            EXPECT_EQ(mouse_hide_counter(), hide_counter_before)
                << "pointer hide and show do not balance";
        }
    }

    void use_mouse(bool present) {
        mouse_device().present = present;
        interaction.mouse_present = present ? 1 : 0;
        if (present) mouse_limit(0, 639, 0, 479);
    }

    // The model back at its start values, keeping the pointer device choice.
    void fresh_model() {
        const bool present = interaction.mouse_present != 0;
        reset_model();
        use_mouse(present);
    }

    long bells() const { return console_bell_count() - bells_before; }
    // A message box waits for Enter: give it one, after checking the text
    // the box shows at (column 27, row).
    void expect_message(const char* text, int row) {
        host.key(BIOS_ENTER,
                 [text, row] { EXPECT_TRUE(shows_text(row, 27, text)) << "message box text"; });
    }
    void expect_error(const char* text) { expect_message(text, 18); }
    void expect_info(const char* text) { expect_message(text, 17); }
    void set_shift(bool held) { keyboard_set_shift_flags(held ? 1 : 0); }
};

}  // namespace core_test
