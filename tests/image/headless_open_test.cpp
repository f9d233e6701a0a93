// The open commands end to end in the headless editor: a scan browsed,
// framed and resampled with curve fitting, and a dot-matrix file of ten
// outlines.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "core/library_ops.h"
#include "fit/library_rebuild.h"
#include "image/resample.h"
#include "image/scan_test_util.h"
#include "model/model.h"
#include "platform/surface.h"
#include "support/bmp_fixtures.h"
#include "support/glyph_fixtures.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

// Plays key scripts through the headless editor and checks the state it dumps to a file. Input
// files are written to a temporary directory first, the script opens them by name, and the dump is
// parsed into named values after a clean exit. The scan test then repeats the work by direct calls
// on the global model and compares the library slots as text. A slot is a count byte followed by
// three bytes per point, and an empty slot gives an empty string.
std::string slot_text(int n) {
    const uint8_t* s = library_slot(n);
    std::ostringstream out;
    for (int i = 0; i < s[0]; ++i) {
        if (i) out << ' ';
        out << int(s[1 + 3 * i]) << ',' << int(s[2 + 3 * i]) << ',' << int(s[3 + 3 * i]);
    }
    return out.str();
}

// Script commands end at a newline, so the copies can be joined directly with further commands; n
// of 0 adds nothing.
std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\n";
    return s;
}

class HeadlessOpen : public ::testing::Test {
  protected:
    test_support::TempDir temp{"glyphed-open"};
    std::string dir;
    // A failed assertion here keeps the test body from running, so no file is written to a path
    // built from an empty directory name.
    void SetUp() override {
        dir = temp.str();
        ASSERT_FALSE(dir.empty());
    }
};

}  // namespace

// The key counts depend on the first-round corrections, so a change in their arithmetic breaks the
// script. Corner 2 stands at (618, 627) after corner 0 is placed. Moving corner 1 by (5, -70) then
// gives x 618 + 5 * 577/512 = 623.6 and y 627 - 70 * 577/582 = 557.6, hence (624, 558).
TEST_F(HeadlessOpen, ScanFramedResampledAndFitted) {
    ASSERT_TRUE(bmp_fixtures::write_file(dir + "/scan.bmp", bmp_fixtures::sample_scan()));
    // From the start-up corners (49, 26), (56, 608), (607, 603), (604, 18) to
    // the frame of the sample scan. Picking corner 0 moves the others by
    // (11, 24); corners 1 and 2 correct the ones after them.
    const std::string script = "key Alt+F\nkey Enter\ntype scan.bmp\nkey Enter\n" +
                               // corner 0: (49, 26) -> (60, 50)
                               repeat("key Shift+Right", 1) + repeat("key Right", 1) +
                               repeat("key Shift+Down", 2) + repeat("key Down", 4) + "key Enter\n" +
                               // corner 1: (67, 632) -> (72, 562); corner 2 becomes (624, 558)
                               repeat("key Right", 5) + repeat("key Shift+Up", 7) + "key Enter\n" +
                               // corner 2: (624, 558) -> (584, 574); corner 3 becomes (576, 59)
                               repeat("key Shift+Left", 4) + repeat("key Shift+Down", 1) +
                               repeat("key Down", 6) + "key Enter\n" +
                               // corner 3: (576, 59) -> (572, 62)
                               repeat("key Left", 4) + repeat("key Down", 3) + "key Enter\n" +
                               "key g\n"
                               "key 1\nkey Enter\n"
                               "dump opened.txt\n"
                               "key q\nkey n\n";
    // The dump comes before the quit keys, while the opened library is still loaded.
    headless::RunResult r = headless::run_script(script, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = headless::parse_dump(dir + "/opened.txt");
    EXPECT_EQ(d["corners"], "60,50 72,562 584,574 572,62");
    EXPECT_EQ(d["fit_choice"], "1");
    EXPECT_EQ(d["traced_count"], "3");
    EXPECT_EQ(d["lib_modified"], "1");
    EXPECT_EQ(d["contour_source"], "1");

    // The same frame resampled and rebuilt with fitting here gives the same
    // library.
    reset_model();
    gfx::set_video_mode(18);
    gfx::set_viewport(0, 40, 639, 479);
    // The same bytes as scan.bmp, so both routes start from one picture.
    image_test::OpenScan scan(bmp_fixtures::sample_scan());
    Frame f;
    for (int i = 0; i < 4; ++i) {
        f.x[i] = bmp_fixtures::SCAN_CORNERS_X[i];
        f.y[i] = bmp_fixtures::SCAN_CORNERS_Y[i];
    }
    // Must succeed before the rebuild, which traces the bitmap filled here.
    ASSERT_EQ(resample_scan(scan.scan, f, glyph.glyph_bitmap), FrameCheck::Ok);
    rebuild_library(true);
    finish_rebuild();
    // Fatal on a mismatch, since the loop below reads slots 1 to 3.
    ASSERT_EQ(library.lib_count, 3);
    EXPECT_EQ(d["lib_count"], "3");
    for (int n = 1; n <= 3; ++n) {
        std::string points;
        // The dumped point count is checked against the slot's count byte, then the points
        // themselves.
        EXPECT_EQ(headless::dump_slot(d, n, &points), library_slot(n)[0]) << n;
        EXPECT_EQ(points, slot_text(n)) << n;
    }
    // Fitting chose curves somewhere: not every point is a line.
    EXPECT_NE(slot_text(1).find("3,"), std::string::npos);
}

// The same frame picked with the mouse alone: the pointer moves the
// crosshair to the image pixel under it (the window scrolls as the crosshair
// jumps to the next corner: views (0, 0), (0, 412), (368, 412), (368, 0)),
// a left click picks the corner as Enter does. A right click leaves the
// browse as Esc does.
TEST_F(HeadlessOpen, TheMousePicksTheCornersAndLeavesTheBrowse) {
    ASSERT_TRUE(bmp_fixtures::write_file(dir + "/scan.bmp", bmp_fixtures::sample_scan()));
    auto click = [](int x, int y) {
        const std::string at = "mouse " + std::to_string(x) + " " + std::to_string(y);
        return at + " none\n" + at + " left\n" + at + " none\n";
    };
    const std::string open = "key Alt+F\nkey Enter\ntype scan.bmp\nkey Enter\n";
    const std::string script = open + click(60, 90) + click(72, 190) + click(216, 202) +
                               click(204, 102) + "key g\nkey 1\nkey Enter\ndump opened.txt\n" +
                               "key q\nkey n\n";
    headless::RunResult r = headless::run_script(script, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = headless::parse_dump(dir + "/opened.txt");
    EXPECT_EQ(d["corners"], "60,50 72,562 584,574 572,62");
    EXPECT_EQ(d["traced_count"], "3");

    // Leaving after one corner: a right click, or Esc, at the same place
    // (then Enter takes the fit question's default).
    std::map<std::string, std::string> left[2];
    const char* const ways[] = {"mouse 300 300 right\nmouse 300 300 none\n", "key Esc\n"};
    for (int i = 0; i < 2; ++i) {
        r = headless::run_script(open + click(60, 90) + "mouse 300 300 none\n" + ways[i] +
                                     "key Enter\ndump left.txt\nkey q\nkey n\n",
                                 {}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        left[i] = headless::parse_dump(dir + "/left.txt");
    }
    EXPECT_EQ(left[0], left[1]);
    EXPECT_EQ(left[0]["corners"], "60,50 67,632 618,627 615,42");
}

TEST_F(HeadlessOpen, DotMatrixOfTenOutlinesFillsSevenSlots) {
    static uint8_t bm[65536];
    glyph_fixtures::clear(bm);
    // Left edges run from 10 to 226, so the last block ends at column 233, inside the 256-wide
    // grid. The 16 empty columns between blocks keep the outlines separate.
    for (int i = 0; i < 10; ++i) glyph_fixtures::fill_block(bm, 10 + 24 * i, 100, 8, 8);
    ASSERT_TRUE(glyph_fixtures::write_matrix_file(dir + "/ten.dm", bm));
    // Down moves past the image entry used in the scan test to the dot-matrix one.
    const std::string script =
        "key Alt+F\nkey Down\nkey Enter\ntype ten.dm\nkey Enter\n"
        "dump opened.txt\n"
        "key q\nkey n\n";
    headless::RunResult r = headless::run_script(script, {}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = headless::parse_dump(dir + "/opened.txt");
    // All ten outlines are counted as traced, but the library stops at seven.
    EXPECT_EQ(d["lib_count"], "7");
    EXPECT_EQ(d["traced_count"], "10");
    EXPECT_EQ(d["lib_index"], "1");
    EXPECT_EQ(d["traced_index"], "1");
    // An unused slot reads as zero points, which shows that nothing was stored past the seventh.
    EXPECT_EQ(headless::dump_slot(d, 8), 0);
    for (int n = 1; n <= 7; ++n) EXPECT_GT(headless::dump_slot(d, n), 0) << n;
}
