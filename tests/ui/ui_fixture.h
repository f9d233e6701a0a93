// Shared set-up of the screen UI tests: a fresh 640 x 480 screen with the work
// origin, a host that feeds keys and button states one poll at a time and can
// look at the screen just before a key is read, read-back of text cells
// against the font, and a child process for the calls that end the run.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model/model.h"
#include "platform/console.h"
#include "platform/farmem.h"
#include "platform/font.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"

namespace ui_test {

constexpr uint16_t ENTER = 0x1C0D;
constexpr uint16_t ESC = 0x011B;
constexpr uint16_t BACKSPACE = 0x0E08;

// BIOS word of a printable character (US layout scan codes; only Enter, Esc
// and Backspace are ever told apart by their scan code).
inline uint16_t key_of(char c) {
    static const char* const rows[] = {"1234567890-=", "qwertyuiop", "asdfghjkl;", "zxcvbnm,./"};
    static const int first_scan[] = {0x02, 0x10, 0x1E, 0x2C};
    char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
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

// Delivers one scripted step whenever the keyboard is empty at a key poll:
// the step's check runs first (seeing the screen as the user would), then its
// key is pushed. Pointer polls take the next button state of `buttons`.
class ScriptHost : public Host {
  public:
    struct Step {
        uint16_t key;
        std::function<void()> check;
    };
    std::deque<Step> steps;
    std::deque<int> buttons;
    long idle_polls = 0;

    void key(uint16_t word, std::function<void()> check = {}) {
        steps.push_back({word, std::move(check)});
    }
    void type(const char* text) {
        for (const char* p = text; *p; ++p) key(key_of(*p));
    }

    void poll(PollKind kind) override {
        if (kind == PollKind::PointerRead) {
            if (!buttons.empty()) {
                mouse_device().buttons = buttons.front();
                buttons.pop_front();
            }
            return;
        }
        if (!keyboard_empty()) return;
        if (steps.empty()) {
            // A dialog waiting for more than the test gave it.
            if (++idle_polls > 2000000) {
                std::fprintf(stderr, "ScriptHost: no more keys scripted\n");
                std::abort();
            }
            return;
        }
        Step s = std::move(steps.front());
        steps.pop_front();
        if (s.check) s.check();
        if (s.key != 0) keyboard_push(s.key);
    }
};

inline std::vector<uint8_t> snapshot() {
    const uint8_t* m = gfx::memory();
    return std::vector<uint8_t>(m, m + gfx::WIDTH * gfx::HEIGHT);
}

// A busy picture of every colour, so a restore that misses a pixel shows.
inline void fill_pattern() {
    gfx::set_viewport(0, 0, 639, 479);
    for (int y = 0; y < gfx::HEIGHT; ++y)
        for (int x = 0; x < gfx::WIDTH; ++x) {
            gfx::set_colour((x * 7 + y * 3 + (x / 5) * (y / 7)) % 16);
            gfx::set_pixel(x, y);
        }
}

inline void use_work_origin() { gfx::set_viewport(0, 40, 639, 479); }

// The cell (row, column) shows the 8-pixel-wide bits of `bits` (row by row,
// high bit left) in foreground on background.
inline bool cell_bits_match(int row, int column, const uint8_t* bits, int foreground,
                            int background) {
    const int x0 = (column - 1) * 8, y0 = (row - 1) * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = (bits[y] >> (7 - x)) & 1;
            if (gfx::physical_pixel(x0 + x, y0 + y) != (on ? foreground : background)) return false;
        }
    return true;
}

// True when the GB2312 text appears from (row, column) in the colours given:
// single bytes in the narrow glyphs, pairs across two cells.
inline bool shows_text(int row, int column, const char* text, int foreground, int background) {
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
            if (!cell_bits_match(row, column + i, left, foreground, background)) return false;
            if (!cell_bits_match(row, column + i + 1, right, foreground, background)) return false;
            i += 2;
        } else {
            if (!cell_bits_match(row, column + i, gfx::narrow_glyph(t[i]), foreground, background))
                return false;
            i += 1;
        }
    }
    return true;
}

// Every pixel of the cell has this one colour.
inline bool cell_plain(int row, int column, int colour) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (gfx::physical_pixel((column - 1) * 8 + x, (row - 1) * 16 + y) != colour)
                return false;
    return true;
}

// Equal pixels outside the physical rectangle (x1, y1)-(x2, y2).
inline bool same_outside(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x1,
                         int y1, int x2, int y2) {
    for (int y = 0; y < gfx::HEIGHT; ++y)
        for (int x = 0; x < gfx::WIDTH; ++x) {
            if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
            if (a[y * gfx::WIDTH + x] != b[y * gfx::WIDTH + x]) return false;
        }
    return true;
}

struct ChildResult {
    int exit_status;  // -1 when the child did not exit normally
    std::string out;  // what it wrote to standard output
};

// Runs fn in a child process with standard output captured.
template <class F>
ChildResult run_in_child(F fn) {
    std::fflush(nullptr);
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return {-2, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fd[0]);
        dup2(pipe_fd[1], 1);
        console_set_stream(stdout);
        fn();
        std::fflush(nullptr);
        _exit(99);
    }
    close(pipe_fd[1]);
    std::string out;
    char chunk[256];
    ssize_t n;
    while ((n = read(pipe_fd[0], chunk, sizeof chunk)) > 0) out.append(chunk, size_t(n));
    close(pipe_fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A fresh model and screen: mode 18, the work origin, no pointer device, and
// the script host installed.
class UiTest : public ::testing::Test {
  protected:
    ScriptHost host;
    long bells_before = 0;

    void SetUp() override {
        reset_model();
        keyboard_reset();
        mouse_driver_reset_state();
        interaction.mouse_present = 0;
        gfx::set_video_mode(18);
        use_work_origin();
        set_host(&host);
        bells_before = console_bell_count();
    }
    void TearDown() override {
        set_host(nullptr);
        EXPECT_EQ(far_blocks_outstanding(), 0) << "a saved screen was not freed";
    }
    long bells() const { return console_bell_count() - bells_before; }
};

}  // namespace ui_test
