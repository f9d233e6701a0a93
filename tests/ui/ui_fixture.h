// Shared set-up of the screen UI tests: the editor's state reset with no
// pointer device and the scripted host installed (support/editor_test.h),
// screen snapshots and patterns, and a child process for the calls that end
// the run.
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
#include "support/editor_test.h"

namespace ui_test {

using editor_test::BACKSPACE;
using editor_test::ENTER;
using editor_test::ESC;
using editor_test::key_of;
using editor_test::ScriptHost;
using editor_test::shows_text;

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
        editor_test::reset_editor_state();
        interaction.mouse_present = 0;
        // Dialogs poll often while they wait; this many empty polls mean
        // the test gave too few keys.
        host.idle_limit = 2000000;
        host.poll_limit = 100000000;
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
