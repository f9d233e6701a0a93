// open_image_file on screen: the name rules, refused files, the browse window
// and crosshair, and 'g' on refused and sound frames.
#include <gtest/gtest.h>

#include <cstring>

#include "core/commands/scan_browser.h"
#include "image/perspective.h"
#include "image/picture.h"
#include "image/scan_test_util.h"
#include "image/screen_fixture.h"
#include "input/key_codes.h"
#include "model/model.h"

using namespace bmp_fixtures;
using image_test::ImageScreenTest;
using ui_test::ENTER;
using ui_test::ESC;
using ui_test::key_of;
using ui_test::shows_text;

namespace {

// A scan whose pixel (0, 0) is ink exactly when marked: 256 x 256 frames at
// (0, 0) then copy that pixel into cell (0, 0).
std::vector<uint8_t> marked_scan(bool mark) {
    return make_bmp(300, 300, [mark](int x, int y) { return mark && x == 0 && y == 0; });
}

void frame_at_origin_256() {
    const int16_t xs[4] = {0, 0, 256, 256}, ys[4] = {0, 256, 256, 0};
    for (int i = 0; i < 4; ++i) {
        scan_corners.corner_x[i] = xs[i];
        scan_corners.corner_y[i] = ys[i];
    }
}

}  // namespace

class OpenImage : public ImageScreenTest {};

TEST_F(OpenImage, NameRules) {
    struct Case {
        const char* what;
        std::vector<std::string> marked, unmarked;  // files present
        std::vector<const char*> typed;             // names given, in order
        int16_t result;                             // 1: opened and resampled with g
        int error_prompts;
        uint8_t cell;  // cell (0, 0) after g: which file opened
    };
    const Case cases[] = {
        {"name as typed", {"scan.bmp"}, {}, {"c:\\scan.bmp"}, 1, 0, 1},
        {"extension appended", {"scan.bmp"}, {}, {"c:\\scan"}, 1, 0, 1},
        {"file without extension found as typed", {"scan"}, {"scan.bmp"}, {"c:\\scan"}, 1, 0, 1},
        {"dot and three characters: no second extension",
         {"scan.dat.bmp"},
         {},
         {"c:\\scan.dat", "c:\\scan.dat.bmp"},
         1,
         1,
         1},
        {"short names get the extension", {"a.bmp"}, {}, {"c:\\a"}, 1, 0, 1},
        {"missing twice: error prompt, then a good name",
         {"b.bmp"},
         {},
         {"c:\\nofile", "c:\\b"},
         1,
         1,
         1},
        {"error prompt repeats", {"z.bmp"}, {}, {"c:\\x.bmp", "c:\\y.bmp", "c:\\z.bmp"}, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -f '" + dir + "'/*").c_str());
        for (const std::string& f : c.marked) put_file(f.c_str(), marked_scan(true));
        for (const std::string& f : c.unmarked) put_file(f.c_str(), marked_scan(false));
        frame_at_origin_256();
        std::memset(glyph.glyph_bitmap, 0, sizeof glyph.glyph_bitmap);
        int prompts = 0;
        for (size_t i = 0; i < c.typed.size(); ++i) {
            if (i > 0) {
                // The next name goes into the error prompt, which is up now.
                host.key(0, [&prompts] {
                    if (shows_text(16, 23, "你的文件不存在! ", 1, 7)) ++prompts;
                });
            }
            type_name(c.typed[i]);
        }
        host.key(key_of('g'));
        EXPECT_EQ(open_image_file(), c.result);
        EXPECT_EQ(prompts, c.error_prompts);
        EXPECT_EQ(glyph.glyph_bitmap[0], c.cell);
        EXPECT_TRUE(host.steps.empty());
    }
}

TEST_F(OpenImage, EscAtEitherPromptGivesUp) {
    host.key(ESC);
    EXPECT_EQ(open_image_file(), 0);
    type_name("c:\\none.bmp");
    host.key(ESC);
    EXPECT_EQ(open_image_file(), 0);
    EXPECT_TRUE(host.steps.empty());
}

TEST_F(OpenImage, BadFileShowsFormatErrorAndChangesNothing) {
    put_file("flat.bmp", with_fields(marked_scan(true), 300, 0));
    put_file("short.bmp", truncated(marked_scan(true), 2000));
    put_file("nowhite.bmp", without_white(blank_bmp(64, 64)));
    for (const char* name : {"c:\\flat.bmp", "c:\\short.bmp", "c:\\nowhite.bmp"}) {
        SCOPED_TRACE(name);
        glyph.glyph_bitmap[77] = 3;
        const ScanCorners before = scan_corners;
        type_name(name);
        bool shown = false;
        host.key(ENTER, [&shown] { shown = shows_text(18, 27, "文件模式错! ", 4, 7); });
        EXPECT_EQ(open_image_file(), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(glyph.glyph_bitmap[77], 3);
        EXPECT_EQ(std::memcmp(&before, &scan_corners, sizeof before), 0);
        EXPECT_EQ(current_scan.file, nullptr);
        EXPECT_TRUE(host.steps.empty());
    }
}

TEST_F(OpenImage, RefusedFrameKeepsTheBrowseGoing) {
    // The start-up corners reach past a 100 x 100 picture.
    put_file("small.bmp", make_bmp(100, 100, [](int, int) { return true; }));
    glyph.glyph_bitmap[5] = 1;
    type_name("c:\\small.bmp");
    bool refused = false;
    host.key(key_of('g'));
    host.key(ENTER, [&refused] { refused = shows_text(18, 27, "选区无效! ", 4, 7); });
    // Back in the browse: a pick still works and q ends it.
    host.key(ENTER);
    host.key(key_of('q'));
    EXPECT_EQ(open_image_file(), 1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(glyph.glyph_bitmap[5], 1);
    EXPECT_EQ(glyph.glyph_bitmap[0], 0);
    // The crosshair started at the start-up corner 0 and was picked there;
    // it then jumped to corner 1 and stays in cur_x, cur_y.
    EXPECT_EQ(scan_corners.corner_x[0], 49);
    EXPECT_EQ(contours.cur_x, 56);
    EXPECT_EQ(contours.cur_y, 608);
    EXPECT_TRUE(host.steps.empty());
}

TEST_F(OpenImage, PicksWithCorrectionsThenGResamplesTheFrame) {
    put_file("scan.bmp", sample_scan());
    scan_corners = ScanCorners{{49, 0, 256, 256}, {26, 256, 256, 0}};
    auto repeat = [this](uint16_t key, int n) {
        for (int i = 0; i < n; ++i) host.key(key);
    };
    auto shifted = [this](uint16_t key, int n) {
        host.key(0, [] { keyboard_set_shift_flags(2); });
        for (int i = 0; i < n; ++i) host.key(key);
        host.key(0, [] { keyboard_set_shift_flags(0); });
    };
    type_name("c:\\scan.bmp");
    // Corner 0 from (49, 26) to (60, 50): the box follows by (11, 24).
    shifted(key_of('6'), 1);
    host.key(image_test::KEY_WORD_RIGHT);
    repeat(image_test::KEY_WORD_DOWN, 24);
    bool status_shown = false;
    host.key(ENTER, [&status_shown] {
        status_shown = shows_text(26, 68, " x=  60   ", 1, 7) &&
                       shows_text(27, 68, " y=  50   ", 1, 7) &&
                       shows_text(28, 68, " px1=  49", 1, 7);
    });
    // Corner 1 from (11, 280) to (72, 562).
    shifted(image_test::KEY_WORD_RIGHT, 6);
    host.key(image_test::KEY_WORD_RIGHT);
    host.key(0x5100);  // PgDn
    shifted(image_test::KEY_WORD_DOWN, 2);
    repeat(image_test::KEY_WORD_DOWN, 6);
    host.key(ENTER);
    // Corner 2, corrected to (294, 562), to (584, 574).
    host.key(0x4F00);  // End
    shifted(image_test::KEY_WORD_RIGHT, 7);
    shifted(image_test::KEY_WORD_DOWN, 1);
    repeat(image_test::KEY_WORD_DOWN, 2);
    host.key(ENTER);
    // Corner 3, corrected to (517, 2), to (572, 62).
    shifted(image_test::KEY_WORD_RIGHT, 5);
    repeat(image_test::KEY_WORD_RIGHT, 5);
    shifted(image_test::KEY_WORD_DOWN, 6);
    host.key(ENTER);
    host.key(key_of('g'));
    ASSERT_EQ(open_image_file(), 1);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_TRUE(status_shown);

    const int16_t want_x[4] = {60, 72, 584, 572}, want_y[4] = {50, 562, 574, 62};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scan_corners.corner_x[i], want_x[i]) << i;
        EXPECT_EQ(scan_corners.corner_y[i], want_y[i]) << i;
    }
    // The same frame resampled directly gives the same grid.
    image_test::OpenScan direct(sample_scan());
    static uint8_t expected[65536];
    ASSERT_EQ(resample_scan(direct.scan, frame_of(scan_corners), expected), FrameCheck::Ok);
    EXPECT_EQ(std::memcmp(expected, glyph.glyph_bitmap, sizeof expected), 0);
}

TEST_F(OpenImage, QuitLeavesTheBitmapUnchanged) {
    put_file("scan.bmp", sample_scan());
    glyph.glyph_bitmap[1234] = 1;
    type_name("c:\\scan.bmp");
    host.key(key_of('G'));
    host.key(key_of('Q'));
    host.key(key_of('q'));
    EXPECT_EQ(open_image_file(), 1);
    EXPECT_EQ(glyph.glyph_bitmap[1234], 1);
    int inked = 0;
    for (uint8_t c : glyph.glyph_bitmap) inked += c;
    EXPECT_EQ(inked, 1);
}

TEST_F(OpenImage, WindowShowsTheTopRowFirstAndDropsTypedKeys) {
    // Ink on the second row at x = 300 and on the bottom row at x = 200 (the
    // window's border covers the top row and the left column).
    put_file("rows.bmp", make_bmp(600, 300, [](int x, int y) {
                 return (y == 1 && x == 300) || (y == 299 && x == 200);
             }));
    scan_corners.corner_x[0] = 0;
    scan_corners.corner_y[0] = 0;
    type_name("c:\\rows.bmp");
    bool window_ok = false, crosshair_ok = false;
    host.key(key_of('q'), [&] {
        window_ok = gfx::physical_pixel(300, 41) == 15 &&
                    gfx::physical_pixel(200, 40 + 299) == 15 && gfx::physical_pixel(301, 41) == 0 &&
                    gfx::physical_pixel(511, 200) == 7;
        // The crosshair at (0, 0), on the border: its arms are inverted
        // (XOR 2), the centre twice and so unchanged.
        crosshair_ok = gfx::physical_pixel(50, 40) == (7 ^ 2) &&
                       gfx::physical_pixel(0, 40 + 50) == (7 ^ 2) &&
                       gfx::physical_pixel(0, 40) == 7 && gfx::physical_pixel(150, 40) == 7 &&
                       gfx::physical_pixel(50, 41) == 0;
    });
    EXPECT_EQ(open_image_file(), 1);
    EXPECT_TRUE(window_ok);
    EXPECT_TRUE(crosshair_ok);

    // Keys typed while the window redraws are dropped.
    keyboard_push(key_of('x'));
    keyboard_push(ENTER);
    show_image_window(0, 0);
    EXPECT_TRUE(keyboard_empty());
}

TEST_F(OpenImage, CrosshairDrawnTwiceRestoresTheScreen) {
    ui_test::fill_pattern();
    ui_test::use_work_origin();
    const std::vector<uint8_t> before = ui_test::snapshot();
    view_x = 0;
    view_y = 0;
    contours.cur_x = 30;
    contours.cur_y = 400;
    draw_crosshair();
    EXPECT_NE(ui_test::snapshot(), before);
    draw_crosshair();
    EXPECT_EQ(ui_test::snapshot(), before);
    EXPECT_EQ(render_state.pen_colour, -1);
}

// The launcher's --perspective: the frame picked is mapped by the
// homography of its corners, as perspective_resample maps it, not by the
// editor's resampling.
TEST_F(OpenImage, PerspectiveMapsThePickedFrameByItsHomography) {
    struct Restore {
        ~Restore() { editor_picture_perspective() = false; }
    } restore;
    editor_picture_perspective() = true;
    put_file("scan.bmp", sample_scan());
    scan_corners = ScanCorners{{60, 72, 584, 572}, {50, 562, 574, 62}};
    type_name("c:\\scan.bmp");
    for (int i = 0; i < 4; ++i) host.key(ENTER);
    host.key(key_of('g'));
    ASSERT_EQ(open_image_file(), 1);
    EXPECT_TRUE(host.steps.empty());

    image_test::OpenScan direct(sample_scan());
    static uint8_t projected[65536], resampled[65536];
    const char* reason = nullptr;
    ASSERT_TRUE(perspective_resample(direct.scan, frame_of(scan_corners), projected, reason));
    EXPECT_EQ(std::memcmp(projected, glyph.glyph_bitmap, sizeof projected), 0);
    image_test::OpenScan again(sample_scan());
    ASSERT_EQ(resample_scan(again.scan, frame_of(scan_corners), resampled), FrameCheck::Ok);
    EXPECT_NE(std::memcmp(resampled, glyph.glyph_bitmap, sizeof resampled), 0);
}
