// What the editor's in-process tests share: one reset of all the editor's
// state, one scriptable host, text read back from the screen, control points
// compared and printed, and (support/temp_dir.h) a temporary folder.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "input/events.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "support/temp_dir.h"

// Found by argument lookup, so they live beside control_point.
inline bool operator==(const control_point& a, const control_point& b) {
    return a.kind == b.kind && a.x == b.x && a.y == b.y;
}
inline std::ostream& operator<<(std::ostream& os, const control_point& p) {
    return os << "{" << int(p.kind) << "," << int(p.x) << "," << int(p.y) << "}";
}

namespace editor_test {

constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t ESC = 0x011B;
constexpr uint16_t BACKSPACE = 0x0E08;

// BIOS word of a printable character (US layout scan codes; only Enter, Esc
// and Backspace are ever told apart by their scan code).
inline uint16_t key_of(char c) {
    static const char* const rows[] = {"1234567890-=", "qwertyuiop", "asdfghjkl;", "zxcvbnm,./"};
    static const int first_scan[] = {0x02, 0x10, 0x1E, 0x2C};
    const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    for (int r = 0; r < 4; ++r) {
        const char* p = std::strchr(rows[r], lower);
        if (p != nullptr && lower != 0)
            return uint16_t(((first_scan[r] + (p - rows[r])) << 8) | uint8_t(c));
    }
    if (c == ' ') return 0x3920;
    if (c == ':') return 0x273A;
    if (c == '\\') return 0x2B5C;
    if (c == '_') return 0x0C5F;
    return uint16_t(0x3500 | uint8_t(c));  // anything else: an arbitrary non-control scan code
}

// Everything the editor keeps between calls back at its start: the model,
// the keyboard buffer and shift flags, the mouse driver and its device
// (present, at 0,0, no button), the last mouse words, no event hooks, the
// drive mappings, and the screen in mode 18 with the work area's origin; no
// host.
inline void reset_editor_state() {
    set_host(nullptr);
    reset_model();
    set_event_hooks({});
    keyboard_reset();
    mouse_driver_reset_state();
    mouse_regs = {};
    files_reset_drives();
    gfx::set_video_mode(18);
    gfx::set_viewport(0, 40, 639, 479);
}

// A script of input delivered one poll at a time, in the order the editor
// polls. A key step is pushed at a keyboard poll when the buffer is empty,
// after its check has run (seeing the screen as the user would; a key of 0
// only checks). A pointer step sets the device at a pointer read, so every
// state is seen by at least one read. Apart from the steps, `buttons` gives
// the button state of the next pointer reads. Polling past the script's end
// (idle_limit polls) or without end (poll_limit) throws, so a test that
// waits for input it never gets fails instead of hanging.
class ScriptHost : public Host {
  public:
    struct Step {
        bool is_key;
        uint16_t key;
        int x, y, buttons;
        std::function<void()> check;
    };
    std::deque<Step> steps;
    std::deque<int> buttons;
    long idle_limit = 1000;
    long poll_limit = 5000000;
    long idle_polls = 0, total_polls = 0, pointer_reads = 0, key_polls = 0;

    void key(uint16_t word, std::function<void()> check = {}) {
        steps.push_back({true, word, 0, 0, 0, std::move(check)});
    }
    void type(const char* text) {
        for (const char* p = text; *p; ++p) key(key_of(*p));
    }
    void mouse(int x, int y, int button_state) {
        steps.push_back({false, 0, x, y, button_state, {}});
    }

    void poll(PollKind kind) override {
        ++(kind == PollKind::PointerRead ? pointer_reads : key_polls);
        if (++total_polls > poll_limit) throw std::runtime_error("the editor polls without end");
        if (kind == PollKind::PointerRead) {
            if (!steps.empty() && !steps.front().is_key) {
                MouseDevice& d = mouse_device();
                d.x = steps.front().x;
                d.y = steps.front().y;
                d.buttons = steps.front().buttons;
                steps.pop_front();
                return;
            }
            if (!buttons.empty()) {
                mouse_device().buttons = buttons.front();
                buttons.pop_front();
                return;
            }
        }
        if (steps.empty()) {
            if (++idle_polls > idle_limit)
                throw std::runtime_error("the editor waits for input the test never gives");
            return;
        }
        if (kind == PollKind::PointerRead || !steps.front().is_key || !keyboard_empty()) return;
        Step step = std::move(steps.front());
        steps.pop_front();
        if (step.check) step.check();
        if (step.key != 0) keyboard_push(step.key);
    }
};

constexpr int ANY_COLOUR = -1;

// The text cell (row, column), from 1, shows the 8-pixel-wide rows of bits
// (high bit left): set bits in foreground, clear ones in background. With
// ANY_COLOUR for either, the set bits share one colour and the clear bits
// another.
inline bool cell_shows(int row, int column, const uint8_t* bits, int foreground, int background) {
    const bool any = foreground == ANY_COLOUR || background == ANY_COLOUR;
    const int x0 = (column - 1) * 8, y0 = (row - 1) * 16;
    int colour_of[2] = {any ? ANY_COLOUR : background, any ? ANY_COLOUR : foreground};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const int on = (bits[y] >> (7 - x)) & 1;
            const int c = gfx::physical_pixel(x0 + x, y0 + y);
            if (colour_of[on] == ANY_COLOUR) colour_of[on] = c;
            if (c != colour_of[on]) return false;
        }
    return !any || colour_of[0] != colour_of[1];
}

// True when the GB2312 text appears from (row, column) on: single bytes in
// the narrow glyphs, pairs across two cells. Without colours, any two
// colours do and spaces are not looked at.
inline bool shows_text(int row, int column, const char* text, int foreground = ANY_COLOUR,
                       int background = ANY_COLOUR) {
    const bool any = foreground == ANY_COLOUR || background == ANY_COLOUR;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; t[i] != 0;) {
        if (t[i] >= 0xA1 && t[i + 1] >= 0xA1) {
            const uint16_t* wide = gfx::wide_glyph(t[i], t[i + 1]);
            if (wide == nullptr) return false;
            uint8_t left[16], right[16];
            for (int y = 0; y < 16; ++y) {
                left[y] = uint8_t(wide[y] >> 8);
                right[y] = uint8_t(wide[y] & 0xFF);
            }
            if (!cell_shows(row, column + i, left, foreground, background) ||
                !cell_shows(row, column + i + 1, right, foreground, background))
                return false;
            i += 2;
        } else {
            if (!(any && t[i] == ' ') &&
                !cell_shows(row, column + i, gfx::narrow_glyph(t[i]), foreground, background))
                return false;
            i += 1;
        }
    }
    return true;
}

}  // namespace editor_test
