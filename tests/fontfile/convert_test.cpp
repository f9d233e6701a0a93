// glyphed-tool convert, end to end, against the library the editor's own
// open would build from the same glyph and the bytes of its save.
#include <cstdio>

#include "fit/library_rebuild.h"
#include "font_fixture.h"
#include "image/resample.h"
#include "image/scan_file.h"
#include "support/bmp_fixtures.h"
#include "support/glyph_fixtures.h"
#include "tool_run.h"

using namespace font_test;

namespace {

// Runs glyphed-tool convert as a separate process in a scratch folder, then rebuilds the library
// in the test process from the same cells and compares whole font files byte for byte. The two
// sides meet only in the files and the printed text. The expected side goes through the global
// model: rebuild_from fills library, and expected_file then reads it, so the calls must come in
// that order.
class Convert : public ScratchDir {
  protected:
    // Two blocks and a ring: three outlines, one with a hole.
    void SetUp() override {
        ScratchDir::SetUp();
        // The array has no initializer, so it must be cleared before the shapes are drawn.
        glyph_fixtures::clear(bitmap);
        glyph_fixtures::fill_block(bitmap, 20, 30, 60, 20);
        glyph_fixtures::fill_block(bitmap, 150, 40, 30, 150);
        glyph_fixtures::draw_ring(bitmap, 80, 160, 50, 30);
        ASSERT_TRUE(glyph_fixtures::write_matrix_file(path("g.dm"), bitmap));
    }
    // The font file a save of the rebuilt library at code gives, starting fresh.
    std::vector<uint8_t> expected_file(int code) {
        // Built in memory from a blank directory, so it matches only when the tool's run created
        // the font file itself.
        std::vector<uint8_t> bytes = fresh_font_file();
        place_character(bytes, char_index_of(code), library);
        return bytes;
    }
    void rebuild_from(const uint8_t* cells, bool fit) {
        // Drops what an earlier rebuild left in the model, to start from a clean state as a new
        // tool process does. cells must hold GLYPH_CELLS bytes.
        reset_model();
        std::memcpy(glyph.glyph_bitmap, cells, GLYPH_CELLS);
        rebuild_library(fit);
        finish_rebuild();
    }
    uint8_t bitmap[GLYPH_CELLS];
};

TEST_F(Convert, MatrixGlyphIsTracedAndSavedIntoTheFontDirectory) {
    ToolRun run = run_tool(dir, {"convert", "--matrix", path("g.dm"), "--face", "1", "--code",
                                 "8905", "--font-dir", dir});
    ASSERT_EQ(run.status, 0) << run.err;
    rebuild_from(bitmap, false);
    // An assertion, because the expected text and the loop over slots 1 to 4 below rely on this
    // count.
    ASSERT_EQ(library.lib_count, 4);  // two blocks, the ring's outer and inner boundary
    EXPECT_EQ(run.out, "traced_count: 4\nlib_count: 4\nfont_file: " + path("foutline.e00") + "\n");
    EXPECT_EQ(read_bytes(path("foutline.e00")), expected_file(8905));

    // dump shows the same entries and points.
    ToolRun dump = run_tool(dir, {"dump", path("foutline.e00")});
    std::string want = "code 8905: 4 contours\n";
    // Byte offset of the next contour: a point takes three bytes, so after a contour of 10 points
    // the next one starts at 30. The page stays 25 because 8905 has index 104, and 196608 + 104 *
    // 2048 = 409600 = 25 * 16384, offset 0.
    int running = 0;
    for (int n = 1; n <= 4; ++n) {
        // Byte 0 is the point count; kind, x and y of each point follow as triples.
        const uint8_t* slot = library_slot(n);
        char line[64];
        std::snprintf(line, sizeof line, "contour %d %d page 25 offset %d:", n, 3 * slot[0],
                      running);
        want += line;
        for (int i = 0; i < slot[0]; ++i) {
            std::snprintf(line, sizeof line, " %d,%d,%d", slot[1 + 3 * i], slot[2 + 3 * i],
                          slot[3 + 3 * i]);
            want += line;
        }
        want += "\n";
        running += 3 * slot[0];
    }
    EXPECT_EQ(dump.out, want);
}

TEST_F(Convert, FontDirectoryComesFromTheDefinitionFileThroughTheDriveMapping) {
    std::filesystem::create_directory(path("fonts"));
    std::string drive = "C=" + dir;
    // Must run before init-def, while the drive has no definition file yet.
    EXPECT_EQ(run_tool(dir, {"convert", "--drive", drive, "--matrix", path("g.dm"), "--face", "3",
                             "--code", "9184"})
                  .err,
              "glyphed-tool: convert: no kelm.def\n");
    // Upper case here, though the host folder is "fonts": the file is expected there, so the
    // lookup has to ignore case.
    ASSERT_EQ(run_tool(dir, {"init-def", "--drive", drive, "c:\\FONTS"}).status, 0);
    ToolRun run = run_tool(dir, {"convert", "--drive", drive, "--matrix", path("g.dm"), "--face",
                                 "3", "--code", "9184"});
    ASSERT_EQ(run.status, 0) << run.err;
    rebuild_from(bitmap, false);
    EXPECT_EQ(read_bytes(path("fonts/foutline.e02")), expected_file(9184));
}

TEST_F(Convert, ScanIsResampledAndFittedLikeTheOpenCommand) {
    ASSERT_TRUE(bmp_fixtures::write_file(path("s.bmp"), bmp_fixtures::sample_scan()));
    std::string corners;
    for (int i = 0; i < 4; ++i) {
        // Joins the corners as x0,y0,x1,y1 and so on, eight numbers with no leading comma.
        if (i) corners += ",";
        corners += std::to_string(bmp_fixtures::SCAN_CORNERS_X[i]);
        corners += ",";
        corners += std::to_string(bmp_fixtures::SCAN_CORNERS_Y[i]);
    }
    ToolRun run = run_tool(dir, {"convert", "--bmp", path("s.bmp"), "--corners", corners, "--fit",
                                 "--face", "2", "--code", "8801", "--font-dir", dir});
    ASSERT_EQ(run.status, 0) << run.err;

    FILE* f = std::fopen(path("s.bmp").c_str(), "rb");
    ScanFile scan;
    ASSERT_EQ(read_scan_header(f, scan), ScanCheck::Ok);
    Frame frame;
    for (int i = 0; i < 4; ++i) {
        frame.x[i] = bmp_fixtures::SCAN_CORNERS_X[i];
        frame.y[i] = bmp_fixtures::SCAN_CORNERS_Y[i];
    }
    static uint8_t cells[GLYPH_CELLS];
    // resample_scan gets scan but not f, so f stays open until it has returned.
    ASSERT_EQ(resample_scan(scan, frame, cells), FrameCheck::Ok);
    std::fclose(f);
    // true matches the --fit given to the tool; the other tests pass false because they leave it
    // out.
    rebuild_from(cells, true);
    ASSERT_GE(library.lib_count, 1);
    // rfind from position 0 can match only at the start, so this checks the first two lines and
    // leaves the rest of the output open.
    EXPECT_EQ(run.out.rfind("traced_count: " + std::to_string(library.traced_count) +
                                "\nlib_count: " + std::to_string(library.lib_count) + "\n",
                            0),
              0u)
        << run.out;
    EXPECT_EQ(read_bytes(path("foutline.e01")), expected_file(8801));
}

TEST_F(Convert, RefusesBadArgumentsAndUnreadableGlyphs) {
    // In turn: face 5, a code just past the last one (9184), no glyph source, and corners given
    // with a matrix. Bad arguments end with status 2, unlike the unreadable glyph below, which
    // gives 1.
    for (auto args :
         {std::initializer_list<std::string>{"convert", "--matrix", path("g.dm"), "--face", "5",
                                             "--code", "8801", "--font-dir", dir},
          {"convert", "--matrix", path("g.dm"), "--face", "1", "--code", "9185", "--font-dir", dir},
          {"convert", "--face", "1", "--code", "8801", "--font-dir", dir},
          {"convert", "--matrix", path("g.dm"), "--corners", "0,0,0,9,9,9,9,0", "--face", "1",
           "--code", "8801", "--font-dir", dir}})
        EXPECT_EQ(run_tool(dir, args).status, 2);
    write_bytes(path("short.dm"), std::vector<uint8_t>(100, 0));
    ToolRun run = run_tool(dir, {"convert", "--matrix", path("short.dm"), "--face", "1", "--code",
                                 "8801", "--font-dir", dir});
    EXPECT_EQ(run.status, 1);
    // The folder is shared by all the runs above, so this also shows that the refused face 1
    // commands created no font file.
    EXPECT_FALSE(std::filesystem::exists(path("foutline.e00")));
}

}  // namespace
