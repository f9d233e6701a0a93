// glyphed FILE: the file opens right after the start-up screen as the
// open-image or the open-dot-matrix command would open it (told by its
// content), with the launcher's --threshold and --invert; a file that cannot
// be opened stops the launcher before it starts.
#include <gtest/gtest.h>

#include <string>

#include "support/glyph_fixtures.h"
#include "support/headless.h"
#include "support/picture_fixtures.h"
#include "support/temp_dir.h"

using namespace picture_fixtures;

namespace {

class StartupFile : public ::testing::Test {
  protected:
    test_support::TempDir temp{"glyphed-startup"};
    std::string dir = temp.str();
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // The dump after the start-up open: 'g' at the start-up corners, lines
    // (no fitting), then the dump and leaving.
    std::map<std::string, std::string> opened(const std::string& name, const Bytes& file,
                                              std::vector<std::string> options = {}) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(bmp_fixtures::write_file(path, file));
        options.push_back(path);
        const headless::RunResult r = headless::run_script(
            "key g\nkey 2\nkey Enter\ndump " + dir + "/d.txt\nkey q\nkey n\n", options, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return headless::parse_dump(dir + "/d.txt");
    }
};

// The sample scan's glyph as grey pixels, black on white.
Grey sample_picture() {
    return grey_of(bmp_fixtures::SCAN_WIDTH, bmp_fixtures::SCAN_HEIGHT,
                   [](int x, int y) { return bmp_fixtures::scan_ink(x, y) ? 0 : 255; });
}

}  // namespace

TEST_F(StartupFile, PictureOpensAsItsOneBitBmpWould) {
    const auto bmp = opened("scan.bmp", bmp_fixtures::sample_scan());
    ASSERT_NE(bmp.at("traced_count"), "0");
    EXPECT_EQ(opened("scan.png", write_png(sample_picture())), bmp);
    EXPECT_EQ(opened("scan.tif", write_tiff(sample_picture())), bmp);
    // A black-on-white 1-bit BMP with the usual palette: --invert.
    const Bytes paper =
        bmp_fixtures::make_bmp(bmp_fixtures::SCAN_WIDTH, bmp_fixtures::SCAN_HEIGHT,
                               [](int x, int y) { return !bmp_fixtures::scan_ink(x, y); });
    EXPECT_EQ(opened("paper.bmp", paper, {"--invert"}), bmp);
    EXPECT_NE(opened("paper.bmp", paper), bmp);
    // A threshold below the ink's grey finds no ink.
    const Grey grey_ink =
        grey_of(bmp_fixtures::SCAN_WIDTH, bmp_fixtures::SCAN_HEIGHT,
                [](int x, int y) { return bmp_fixtures::scan_ink(x, y) ? 90 : 255; });
    EXPECT_EQ(opened("grey.pgm", write_pgm(grey_ink)), bmp);
    EXPECT_EQ(opened("grey.pgm", write_pgm(grey_ink), {"--threshold", "89"}).at("traced_count"),
              "0");
}

TEST_F(StartupFile, DotMatrixFileOpensAsTheDotMatrixCommandWould) {
    static uint8_t bm[glyph_fixtures::CELLS];
    glyph_fixtures::draw_busy_glyph(bm);
    Bytes dm(4 + 256 * 32, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (glyph_fixtures::at(bm, x, y))
                dm[size_t(4 + y * 32 + x / 8)] |= uint8_t(0x80 >> (x % 8));
    const std::string path = dir + "/busy.dm";
    ASSERT_TRUE(bmp_fixtures::write_file(path, dm));
    // No browse: the glyph is traced at once; the dump comes first.
    const headless::RunResult r =
        headless::run_script("dump " + dir + "/d.txt\nkey q\nkey n\n", {path}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = headless::parse_dump(dir + "/d.txt");
    EXPECT_EQ(d.at("traced_count"), "14");
}

TEST_F(StartupFile, MissingFileOrBadOptionStopsTheLauncher) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{dir + "/none.png"},
                                                 {"--threshold", "256", dir + "/x"},
                                                 {"--threshold", "Otsu", dir + "/x"}}) {
        const headless::RunResult r = headless::run_script("key q\nkey n\n", args, dir);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err.rfind("glyphed: ", 0), 0u) << r.err;
    }
}
