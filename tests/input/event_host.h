// Test host for the editor core and input tests: a script of keys and pointer
// states delivered one poll at a time, in the order the editor polls. A key is
// pushed at a keyboard poll when the buffer is empty; a pointer state is
// applied at a pointer read, so every state is seen by at least one read.
// Polling past the end of the script throws, so a test that waits for input it
// never gets fails instead of hanging.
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

// Found by argument lookup, so they live beside control_point.
inline bool operator==(const control_point& a, const control_point& b) {
    return a.kind == b.kind && a.x == b.x && a.y == b.y;
}
inline void PrintTo(const control_point& p, std::ostream* os) {
    *os << "{" << int(p.kind) << "," << int(p.x) << "," << int(p.y) << "}";
}

namespace core_test {

constexpr uint16_t BIOS_ENTER = 0x1C0D;
constexpr uint16_t BIOS_ESC = 0x011B;

// BIOS word of a printable key (only the character matters to the editor,
// except for Enter and Esc).
inline uint16_t bios_char(char c) {
    return static_cast<uint16_t>(0x3500 | static_cast<uint8_t>(c));
}
// BIOS word of an extended key given by its key code (scan * 256).
inline uint16_t bios_extended(int16_t code) { return static_cast<uint16_t>(code); }

struct ScriptStep {
    bool is_key;
    uint16_t key;
    int x, y, buttons;
    std::function<void()> check;  // runs just before the key is pushed
};

class EventHost : public Host {
  public:
    std::deque<ScriptStep> steps;
    long idle_limit = 1000;
    long idle_polls = 0;
    long pointer_reads = 0;

    void key(uint16_t word, std::function<void()> check = {}) {
        steps.push_back({true, word, 0, 0, 0, std::move(check)});
    }
    void text(const char* s) {
        for (; *s; ++s) key(bios_char(*s));
    }
    void mouse(int x, int y, int buttons) { steps.push_back({false, 0, x, y, buttons, {}}); }

    long total_polls = 0;
    long poll_limit = 5000000;

    void poll(PollKind kind) override {
        if (kind == PollKind::PointerRead) ++pointer_reads;
        if (++total_polls > poll_limit) throw std::runtime_error("the editor polls without end");
        if (steps.empty()) {
            if (++idle_polls > idle_limit)
                throw std::runtime_error("the editor waits for input the test never gives");
            return;
        }
        const ScriptStep& s = steps.front();
        if (s.is_key) {
            if (kind != PollKind::PointerRead && keyboard_empty()) {
                ScriptStep step = std::move(steps.front());
                steps.pop_front();
                if (step.check) step.check();
                keyboard_push(step.key);
            }
        } else if (kind == PollKind::PointerRead) {
            MouseDevice& d = mouse_device();
            d.x = s.x;
            d.y = s.y;
            d.buttons = s.buttons;
            steps.pop_front();
        }
    }
};

// True when the GB2312 text is drawn from text cell (row, column) on, in any
// colours: each cell must match its glyph's pattern of set and clear bits.
inline bool cell_matches(int row, int column, const uint8_t bits[16]) {
    const int x0 = (column - 1) * 8, y0 = (row - 1) * 16;
    int colour_of[2] = {-1, -1};  // clear bits, set bits
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const int on = (bits[y] >> (7 - x)) & 1;
            const int c = gfx::physical_pixel(x0 + x, y0 + y);
            if (colour_of[on] < 0) colour_of[on] = c;
            if (c != colour_of[on]) return false;
        }
    return colour_of[0] != colour_of[1];
}

inline bool shows_text(int row, int column, const char* text) {
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; t[i] != 0;) {
        if (t[i] >= 0xA1 && t[i + 1] >= 0xA1) {
            const uint16_t* wide = gfx::wide_glyph(t[i], t[i + 1]);
            if (wide == nullptr) return false;
            uint8_t left[16], right[16];
            for (int y = 0; y < 16; ++y) {
                left[y] = static_cast<uint8_t>(wide[y] >> 8);
                right[y] = static_cast<uint8_t>(wide[y] & 0xFF);
            }
            if (!cell_matches(row, column + i, left) || !cell_matches(row, column + i + 1, right))
                return false;
            i += 2;
        } else {
            if (t[i] != ' ' && !cell_matches(row, column + i, gfx::narrow_glyph(t[i])))
                return false;
            i += 1;
        }
    }
    return true;
}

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
    EventHost host;
    int hide_counter_before = 0;
    long bells_before = 0;
    bool check_pointer_balance = true;

    void SetUp() override {
        reset_model();
        set_event_hooks(editor_event_hooks());
        keyboard_reset();
        mouse_driver_reset_state();
        gfx::set_video_mode(18);
        gfx::set_viewport(0, 40, 639, 479);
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
