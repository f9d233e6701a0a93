// The open commands through run_command: the save question, the curve
// question, the library rebuild and its finish, and the redisplay after a
// cancelled or failed open.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/command_codes.h"
#include "core/commands.h"
#include "core/editor.h"
#include "core/library_ops.h"
#include "fit/library_rebuild.h"
#include "image/screen_fixture.h"
#include "input/mouse.h"
#include "model/library_store.h"
#include "model/model.h"
#include "platform/mouse_driver.h"
#include "render/draw_modes.h"
#include "support/glyph_fixtures.h"
#include "trace/trace.h"

using image_test::ImageScreenTest;
using ui_test::ENTER;
using ui_test::ESC;
using ui_test::key_of;
using ui_test::shows_text;

namespace {

std::vector<uint8_t> work_bytes() {
    return std::vector<uint8_t>(contours.work_contour, contours.work_contour + contours.work_len);
}

std::vector<uint8_t> slot_bytes(int n) {
    const uint8_t* s = library_slot(n);
    return std::vector<uint8_t>(s + 1, s + 1 + 3 * s[0]);
}

// Every outline of the bitmap as trace_outline gives it.
std::vector<std::vector<uint8_t>> traced_outlines() {
    std::vector<std::vector<uint8_t>> all;
    for (int16_t n = 0; trace_outline(n) != 0; ++n) all.push_back(work_bytes());
    return all;
}

// Pixels of colour 4 (thumbnails) inside the thumbnail box.
int thumbnail_pixels(int x1 = 513, int y1 = 1, int x2 = 638, int y2 = 126) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += gfx::physical_pixel(x, 40 + y) == 4;
    return n;
}

// Ten separate 8 x 8 blocks in a row across the grid.
void ten_blocks(uint8_t* bm) {
    glyph_fixtures::clear(bm);
    for (int i = 0; i < 10; ++i) glyph_fixtures::fill_block(bm, 10 + 24 * i, 100, 8, 8);
}

}  // namespace

class OpenCommand : public ImageScreenTest {
  protected:
    void SetUp() override {
        ImageScreenTest::SetUp();
        // The editor's start-up without its main loop.
        init_screen();
        library.lib_count = 1;
        store_contour();
        enter_contour();
        draw_library_thumbnails(1);
        library.lib_modified = 0;
        mouse_show();  // as the main loop does before its first event
    }
    void put_matrix(const char* name, void (*draw)(uint8_t*)) {
        static uint8_t bm[65536];
        draw(bm);
        put_file(name, glyph_fixtures::matrix_file_bytes(bm));
    }
};

TEST_F(OpenCommand, MatrixWithTenOutlinesStoresSeven) {
    put_matrix("ten.dm", ten_blocks);
    type_name("c:\\ten.dm");
    run_command(CMD_OPEN_MATRIX);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(library.traced_count, 10);
    EXPECT_EQ(library.lib_count, 7);
    EXPECT_EQ(library.lib_index, 1);
    EXPECT_EQ(library.traced_index, 1);
    EXPECT_EQ(library.contour_source, SRC_LIBRARY);
    EXPECT_EQ(library.lib_modified, 1);
    EXPECT_TRUE(mouse_pointer_shown());
    // The first library contour is under edit.
    EXPECT_EQ(work_bytes(), slot_bytes(1));
    EXPECT_EQ(contours.cur_point, 0);
    EXPECT_EQ(contours.cur_x, contours.work_contour[1]);
    // The thumbnail box shows the seven stored blocks and not the last three
    // (grid x 178 and beyond, box x 601 and beyond).
    EXPECT_GT(thumbnail_pixels(513, 1, 600, 126), 0);
    EXPECT_EQ(thumbnail_pixels(601, 1, 638, 126), 0);

    const auto outlines = traced_outlines();
    ASSERT_EQ(outlines.size(), 10u);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(slot_bytes(n), outlines[size_t(n - 1)]) << n;
}

TEST_F(OpenCommand, RebuildSkipsOutlinesTooLongForASlot) {
    // A busy glyph and a long ring: the stored set is the traced outlines of
    // at most 80 points, in tracing order, seven at most.
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    glyph_fixtures::draw_ring(glyph.glyph_bitmap, 128, 128, 127, 124);
    const auto outlines = traced_outlines();
    std::vector<std::vector<uint8_t>> fitting;
    for (const auto& o : outlines)
        if (o.size() / 3 <= SLOT_POINTS && fitting.size() < 7) fitting.push_back(o);
    ASSERT_LT(fitting.size() + 1, outlines.size())
        << "the fixture should have a long outline among the first";

    rebuild_library(false);
    finish_rebuild();
    EXPECT_EQ(library.traced_count, int16_t(outlines.size()));
    ASSERT_EQ(library.lib_count, int16_t(fitting.size()));
    for (size_t n = 0; n < fitting.size(); ++n)
        EXPECT_EQ(slot_bytes(int(n + 1)), fitting[n]) << n + 1;
}

// The rebuild itself draws nothing and moves no pointer (the tool's convert
// runs it without a screen); it reports each traced outline, stored or not.
TEST_F(OpenCommand, RebuildDrawsNothingAndReportsEveryOutline) {
    glyph_fixtures::draw_busy_glyph(glyph.glyph_bitmap);
    glyph_fixtures::draw_ring(glyph.glyph_bitmap, 128, 128, 127, 124);
    const size_t outlines = traced_outlines().size();
    ui_test::fill_pattern();
    const auto before = ui_test::snapshot();
    const int16_t mouse_x = contours.mouse_x, mouse_y = contours.mouse_y;
    static int reported;
    reported = 0;
    rebuild_library(true, [] { ++reported; });
    finish_rebuild();
    EXPECT_EQ(size_t(reported), outlines);
    EXPECT_EQ(library.traced_count, int16_t(outlines));
    EXPECT_EQ(ui_test::snapshot(), before);
    EXPECT_EQ(contours.mouse_x, mouse_x);
    EXPECT_EQ(contours.mouse_y, mouse_y);
}

TEST_F(OpenCommand, RebuildOfAnEmptyImageLeavesAnEmptyLibrary) {
    // Slots 1 and 2 hold contours from earlier use; nothing of them shows.
    library.lib_index = 2;
    store_contour();
    library.lib_modified = 0;
    put_matrix("blank.dm", glyph_fixtures::clear);
    type_name("c:\\blank.dm");
    run_command(CMD_OPEN_MATRIX);
    EXPECT_EQ(library.traced_count, 0);
    EXPECT_EQ(library.lib_count, 0);
    EXPECT_EQ(library.lib_index, 0);
    EXPECT_EQ(contours.work_len, 0);
    EXPECT_EQ(thumbnail_pixels(), 0);
    // Nothing of the octagon is drawn in the work area either.
    for (int y = 1; y < 439; ++y)
        for (int x = 1; x < 511; ++x) ASSERT_EQ(gfx::physical_pixel(x, 40 + y), 0) << x << "," << y;
}

TEST_F(OpenCommand, EscAtTheSaveQuestionCancelsOnlyTheImageOpen) {
    library.lib_modified = 1;
    const std::vector<uint8_t> before = work_bytes();
    bool asked = false;
    host.key(ESC, [&asked] { asked = shows_text(17, 23, "编辑内容已改!", 1, 7); });
    run_command(CMD_OPEN_IMAGE);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(work_bytes(), before);
    EXPECT_EQ(library.lib_count, 1);
    EXPECT_TRUE(mouse_pointer_shown());

    // The dot-matrix open goes on to the name prompt.
    put_matrix("ten.dm", ten_blocks);
    host.key(ESC);
    type_name("c:\\ten.dm");
    run_command(CMD_OPEN_MATRIX);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(library.lib_count, 7);
}

TEST_F(OpenCommand, AnswerNOpensWithoutSaving) {
    library.lib_modified = 1;
    put_file("scan.bmp", bmp_fixtures::sample_scan());
    host.key(key_of('n'));
    type_name("c:\\scan.bmp");
    host.key(key_of('g'));
    host.key(ENTER);  // the curve question's default: 2
    run_command(CMD_OPEN_IMAGE);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(interaction.fit_choice, 2);
    EXPECT_EQ(library.traced_count, 3);
}

TEST_F(OpenCommand, CurveQuestionTakesOnly1Or2) {
    put_file("scan.bmp", bmp_fixtures::sample_scan());
    struct Case {
        const char* what;
        std::vector<uint16_t> answers;
        int16_t fit_choice;
        int askings;
    };
    const Case cases[] = {
        {"Esc at the first asking means 2", {ESC}, 2, 1},
        {"3 asks again, then 1", {key_of('3'), ENTER, key_of('1'), ENTER}, 1, 2},
        {"0 asks again, Esc keeps asking, then 2",
         {key_of('0'), ENTER, ESC, key_of('2'), ENTER},
         2,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library.lib_modified = 0;  // no save question
        type_name("c:\\scan.bmp");
        host.key(key_of('g'));
        int askings = 0;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const bool first_key_of_asking =
                i == 0 || c.answers[i - 1] == ENTER || c.answers[i - 1] == ESC;
            if (first_key_of_asking)
                host.key(c.answers[i], [&askings] {
                    if (shows_text(17, 23, "请选择类型: ", 1, 7)) ++askings;
                });
            else
                host.key(c.answers[i]);
        }
        run_command(CMD_OPEN_IMAGE);
        EXPECT_TRUE(host.steps.empty());
        EXPECT_EQ(interaction.fit_choice, c.fit_choice);
        EXPECT_EQ(askings, c.askings);
        ASSERT_EQ(library.lib_count, 3);
        std::vector<std::vector<uint8_t>> slots;
        for (int n = 1; n <= 3; ++n) slots.push_back(slot_bytes(n));
        if (c.fit_choice == 2) {
            // Without fitting the library holds the traced outlines.
            EXPECT_EQ(slots, traced_outlines());
        } else {
            EXPECT_NE(slots, traced_outlines());
        }
    }
}

TEST_F(OpenCommand, CancelledOrFailedOpenRedisplaysTheOldContour) {
    put_file("bad.bmp", bmp_fixtures::with_fields(bmp_fixtures::blank_bmp(40, 40), 40, 0));
    const std::vector<uint8_t> before = work_bytes();
    struct Case {
        const char* what;
        int16_t command;
        std::vector<uint16_t> keys;
    };
    std::vector<uint16_t> bad_name;
    for (const char* p = "c:\\bad.bmp"; *p; ++p) bad_name.push_back(key_of(*p));
    bad_name.push_back(ENTER);
    bad_name.push_back(ENTER);  // closes "文件模式错! "
    const Case cases[] = {
        {"Esc at the image name", CMD_OPEN_IMAGE, {ESC}},
        {"Esc at the matrix name", CMD_OPEN_MATRIX, {ESC}},
        {"a scan with no height", CMD_OPEN_IMAGE, bad_name},
        {"a short dot-matrix file", CMD_OPEN_MATRIX, bad_name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint16_t k : c.keys) host.key(k);
        glyph.glyph_bitmap[300] = 1;
        run_command(c.command);
        EXPECT_TRUE(host.steps.empty());
        EXPECT_EQ(work_bytes(), before);
        EXPECT_EQ(library.lib_count, 1);
        EXPECT_EQ(library.traced_count, 0);
        EXPECT_EQ(glyph.glyph_bitmap[300], 1);
        // Thumbnail, contour and cursor mark are back.
        EXPECT_GT(thumbnail_pixels(), 0);
        EXPECT_EQ(
            gfx::physical_pixel(2 * contours.cur_x + 5, 40 + (2 * contours.cur_y + 5) * 440 / 512),
            COLOUR_CURSOR);
        EXPECT_TRUE(mouse_pointer_shown());
    }
}

TEST_F(OpenCommand, BrowseLeftWithQRebuildsFromTheUnchangedBitmap) {
    put_file("scan.bmp", bmp_fixtures::sample_scan());
    ten_blocks(glyph.glyph_bitmap);
    type_name("c:\\scan.bmp");
    host.key(key_of('q'));
    host.key(key_of('2'));
    host.key(ENTER);
    run_command(CMD_OPEN_IMAGE);
    EXPECT_TRUE(host.steps.empty());
    EXPECT_EQ(library.traced_count, 10);
    EXPECT_EQ(library.lib_count, 7);
}
