// The open-image command on pictures other than 1-bit BMPs: read through the
// picture reader, browsed and resampled as the 1-bit BMP of them; refused
// pictures show the file error; the start-up file skips the name prompt.
#include <gtest/gtest.h>

#include <cstring>

#include "model/model.h"
#include "core/commands/matrix_open.h"
#include "image/picture.h"
#include "core/commands/scan_browser.h"
#include "image/scan_test_util.h"
#include "image/screen_fixture.h"
#include "support/picture_fixtures.h"

using namespace picture_fixtures;
using image_test::ImageScreenTest;
using ui_test::ENTER;
using ui_test::key_of;
using ui_test::shows_text;

namespace {
// The glyph frame of the 600 x 600 picture, slightly slanted.
void set_frame() { scan_corners = ScanCorners{{20, 28, 585, 575}, {30, 570, 578, 22}}; }

std::vector<uint8_t> resampled_bmp(const Bytes& bmp) {
    image_test::OpenScan direct(bmp);
    std::vector<uint8_t> cells(65536);
    EXPECT_EQ(resample_scan(direct.scan, frame_of(scan_corners), cells.data()), FrameCheck::Ok);
    return cells;
}
}  // namespace

class OpenPicture : public ImageScreenTest {
  protected:
    // Types name at the prompt, opens it and checks that the glyph is the
    // expected resampling (the bitmap starts out as junk).
    void expect_opens_as(const char* name, const std::vector<uint8_t>& expected) {
        SCOPED_TRACE(name);
        std::memset(glyph.glyph_bitmap, 7, sizeof glyph.glyph_bitmap);
        type_name(name);
        host.key(key_of('g'));
        ASSERT_EQ(open_image_file(), 1);
        EXPECT_TRUE(host.steps.empty());
        EXPECT_EQ(std::memcmp(expected.data(), glyph.glyph_bitmap, 65536), 0);
    }
    void TearDown() override {
        editor_picture_options() = PictureOptions{};
        set_startup_file("");
        ImageScreenTest::TearDown();
    }
};

TEST_F(OpenPicture, PngAndBmpOfAnyDepthResampleAsTheirOneBitBmp) {
    const Grey g = glyph_picture(600);
    put_file("glyph.png", write_png(g));
    put_file("glyph8.bmp", write_bmp(g, BmpKind::Palette8));
    set_frame();
    const std::vector<uint8_t> expected = resampled_bmp(glyph_bmp(600));
    for (const char* name : {"c:\\glyph.png", "c:\\glyph8.bmp"}) {
        ASSERT_NO_FATAL_FAILURE(expect_opens_as(name, expected));
        EXPECT_EQ(current_scan.file, nullptr);
    }
}

TEST_F(OpenPicture, InvertOptionMakesLightTheInk) {
    // A white-on-black 1-bit BMP of the usual palette reads with --invert
    // like the set-bit-is-ink file of the glyph.
    const Bytes inverted =
        bmp_fixtures::make_bmp(600, 600, [](int x, int y) { return !glyph_ink(x, y, 600); });
    put_file("paper.bmp", inverted);
    set_frame();
    editor_picture_options().invert = true;
    type_name("c:\\paper.bmp");
    host.key(key_of('g'));
    ASSERT_EQ(open_image_file(), 1);
    const std::vector<uint8_t> expected = resampled_bmp(glyph_bmp(600));
    EXPECT_EQ(std::memcmp(expected.data(), glyph.glyph_bitmap, 65536), 0);
}

TEST_F(OpenPicture, UnreadablePictureShowsTheFileError) {
    const Bytes png = write_png(glyph_picture(100));
    put_file("cut.png", bmp_fixtures::truncated(png, png.size() / 2));
    put_file("rle.bmp", [] {
        Bytes b = write_bmp(glyph_picture(50), BmpKind::Palette8);
        b[30] = 1;
        return b;
    }());
    for (const char* name : {"c:\\cut.png", "c:\\rle.bmp"}) {
        SCOPED_TRACE(name);
        glyph.glyph_bitmap[77] = 3;
        type_name(name);
        bool shown = false;
        host.key(ENTER, [&shown] { shown = shows_text(18, 27, "文件模式错! ", 4, 7); });
        EXPECT_EQ(open_image_file(), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(glyph.glyph_bitmap[77], 3);
        EXPECT_TRUE(host.steps.empty());
    }
}

TEST_F(OpenPicture, StartupFileOpensWithoutTheNamePromptByContent) {
    const std::string picture = dir + "/start.jpg", matrix = dir + "/start.dm";
    ASSERT_TRUE(bmp_fixtures::write_file(picture, write_png(glyph_picture(600))));
    Bytes dm(4 + 256 * 32, 0);
    dm[4] = 0x80;  // cell (0, 0)
    ASSERT_TRUE(bmp_fixtures::write_file(matrix, dm));

    set_startup_file(picture);
    EXPECT_EQ(startup_file_kind(), StartupFile::Image);
    set_frame();
    host.key(key_of('g'));
    ASSERT_EQ(open_image_file(), 1);
    EXPECT_TRUE(host.steps.empty());
    const std::vector<uint8_t> expected = resampled_bmp(glyph_bmp(600));
    EXPECT_EQ(std::memcmp(expected.data(), glyph.glyph_bitmap, 65536), 0);
    // Taken once: the next open asks for a name again.
    EXPECT_EQ(startup_file_kind(), StartupFile::None);

    set_startup_file(matrix);
    EXPECT_EQ(startup_file_kind(), StartupFile::Matrix);
    std::memset(glyph.glyph_bitmap, 0, sizeof glyph.glyph_bitmap);
    ASSERT_EQ(open_matrix_file(), 1);
    EXPECT_EQ(glyph.glyph_bitmap[0], 1);
    EXPECT_EQ(glyph.glyph_bitmap[1], 0);
    EXPECT_TRUE(host.steps.empty());
}

TEST_F(OpenPicture, NameFieldTakesOrdinaryFileNameCharactersAndSlashes) {
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/scans (old)'").c_str()), 0);
    put_file("scans (old)/IMG_2024-01-01~v2+#1.png", write_png(glyph_picture(600)));
    set_frame();
    const std::vector<uint8_t> expected = resampled_bmp(glyph_bmp(600));
    for (const char* name :
         {"c:/scans (old)/IMG_2024-01-01~v2+#1.png", "c:\\scans (old)/IMG_2024-01-01~v2+#1.png"})
        ASSERT_NO_FATAL_FAILURE(expect_opens_as(name, expected));
}
