// Headless runs of the editor for the screen UI tests: a scratch folder per
// run (shots and dumps land there), and text-cell read-back on the shots.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/font.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace headless_run {

namespace fs = std::filesystem;

struct Shot {
    std::vector<uint8_t> pixels;  // 640 x 480 colour numbers, row by row
    uint8_t at(int x, int y) const { return pixels[size_t(y) * 640 + size_t(x)]; }
    bool operator==(const Shot& o) const { return pixels == o.pixels; }
};

using Dump = std::map<std::string, std::string>;

class EditorRun {
  public:
    EditorRun() : dir_(temp_.str()) {}
    // A failed test's folder stays, to look into.
    ~EditorRun() { temp_.keep = ::testing::Test::HasFailure(); }
    std::string path(const std::string& file) const { return dir_ + "/" + file; }

    // Runs the script with the scratch folder as the current folder; the
    // status of the editor, its output in result().
    int run(const std::string& script) {
        result_ = headless::run_script(script, {}, dir_);
        return result_.status;
    }
    const headless::RunResult& result() const { return result_; }

    Shot shot(const std::string& file) const {
        Shot s{headless::read_shot(path(file))};
        EXPECT_EQ(s.pixels.size(), 640u * 480u) << file;
        if (s.pixels.size() != 640u * 480u) s.pixels.assign(640 * 480, 0);
        return s;
    }
    Dump dump(const std::string& file) const { return headless::parse_dump(path(file)); }

  private:
    test_support::TempDir temp_{"glyphed-run"};
    std::string dir_;
    headless::RunResult result_;
};

// The GB2312 text shows from text cell (row, column) of the shot in these
// colours (narrow glyphs for single bytes, two cells for a pair).
inline bool shot_shows(const Shot& s, int row, int column, const char* text, int fg, int bg) {
    auto cell = [&](int col, const uint8_t* bits) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool on = (bits[y] >> (7 - x)) & 1;
                if (s.at((col - 1) * 8 + x, (row - 1) * 16 + y) != (on ? fg : bg)) return false;
            }
        return true;
    };
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; t[i] != 0;) {
        if (t[i] >= 0xA1 && t[i + 1] >= 0xA1) {
            const uint16_t* wide = gfx::wide_glyph(t[i], t[i + 1]);
            if (!wide) return false;
            uint8_t l[16], r[16];
            for (int y = 0; y < 16; ++y) {
                l[y] = uint8_t(wide[y] >> 8);
                r[y] = uint8_t(wide[y]);
            }
            if (!cell(column + i, l) || !cell(column + i + 1, r)) return false;
            i += 2;
        } else {
            if (!cell(column + i, gfx::narrow_glyph(t[i]))) return false;
            ++i;
        }
    }
    return true;
}

}  // namespace headless_run
