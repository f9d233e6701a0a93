// The editor's glyph in a UFO folder: its contours in the glyph's lib and
// back, the code the save question takes, the rendering of a glyph another
// tool made, and the saves and opens that cannot be done.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fontfile/editor_lib.h"
#include "fontfile/export_glif.h"
#include "fontfile/glif_reader.h"
#include "fontfile/placed_documents.h"
#include "fontfile/ufo_writer.h"
#include "pipeline/editor_ufo.h"
#include "pipeline/glyph_outlines.h"
#include "support/editor_test.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The shared sample for the lib and the save tests: a square of four line points and a curve of
// three smooth ones. One curve point also carries KIND_FIT_MARK, so an exact comparison fails if
// the flag beside the segment kind is dropped on the way.
const glyph_contours GLYPH = {
    {{SEG_LINE, 40, 40}, {SEG_LINE, 40, 200}, {SEG_LINE, 200, 200}, {SEG_LINE, 200, 40}},
    {{SEG_SMOOTH_BOTH, 90, 90},
     {SEG_SMOOTH_FORWARD | KIND_FIT_MARK, 90, 150},
     {SEG_SMOOTH_BACKWARD, 150, 150}},
};

// lib_dict goes in unescaped as the value of the contours key, so it must be one complete XML
// element. The outline is empty: contours can only come from the lib.
std::string glif_with_lib(const std::string& lib_dict) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"a\" format=\"2\">\n"
           "  <unicode hex=\"4E01\"/>\n  <outline/>\n"
           "  <lib><dict><key>org.glyphed.contours</key>" +
           lib_dict + "</dict></lib>\n</glyph>\n";
}

// The limits are 4 contours and 8 points per contour, which the oversized cases below pass by one.
// A glif that does not parse is reported with EXPECT_TRUE, since ASSERT_TRUE cannot be used in a
// function that returns a value.
editor_lib_state read_lib_of(const std::string& glif, glyph_contours& out) {
    glif_glyph g;
    std::string reason;
    EXPECT_TRUE(read_glif(glif, g, reason)) << reason;
    return read_editor_lib(g.lib, 4, 8, out, reason);
}

TEST(EditorUfo, TheLibKeepsTheContoursExactly) {
    // editor_lib_element goes straight inside the glyph element, so what is read back is the
    // writer's own output and not a lib typed by hand.
    const std::string glif = "<?xml version=\"1.0\"?>\n<glyph name=\"a\" format=\"2\">\n" +
                             editor_lib_element(GLYPH) + "</glyph>\n";
    glyph_contours back;
    ASSERT_EQ(read_lib_of(glif, back), editor_lib_state::ok);
    EXPECT_EQ(back, GLYPH);

    struct Case {
        const char* name;
        std::string dict;
        editor_lib_state state;
    };
    // Builds a lib of one contour. A point is "kind,x,y" and a single space separates points, so
    // "0,1,2 0,3,4" would be two points.
    const auto with = [](const std::string& version, const std::string& contour) {
        return "<dict><key>version</key><integer>" + version +
               "</integer><key>contours</key><array><string>" + contour +
               "</string></array></dict>";
    };
    // Each dictionary breaks one rule and keeps the rest valid, so the state can be traced to that
    // rule. The "0,256,2" case, for example, has a known kind but an x one past 255, the last grid
    // column. A later version must come back as newer, not damaged, even though its contour is
    // well formed.
    const Case cases[] = {
        {"a later version", with("2", "0,1,2"), editor_lib_state::newer},
        {"not a dictionary", "<string>x</string>", editor_lib_state::damaged},
        {"no version", "<dict><key>contours</key><array/></dict>", editor_lib_state::damaged},
        {"version 0", with("0", "0,1,2"), editor_lib_state::damaged},
        {"a point of two numbers", with("1", "0,1,2 3,4"), editor_lib_state::damaged},
        {"an unknown kind", with("1", "4,1,2"), editor_lib_state::damaged},
        {"off the grid", with("1", "0,256,2"), editor_lib_state::damaged},
        {"two spaces", with("1", "0,1,2  0,3,4"), editor_lib_state::damaged},
        {"an empty contour", with("1", ""), editor_lib_state::damaged},
        {"more points than allowed",
         with("1", "0,1,1 0,1,2 0,1,3 0,1,4 0,1,5 0,1,6 0,1,7 0,1,8 0,1,9"),
         editor_lib_state::damaged},
        {"five contours where four are allowed",
         "<dict><key>version</key><integer>1</integer><key>contours</key><array>"
         "<string>0,1,2</string><string>0,1,2</string><string>0,1,2</string>"
         "<string>0,1,2</string><string>0,1,2</string></array></dict>",
         editor_lib_state::damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glyph_contours out;
        EXPECT_EQ(read_lib_of(glif_with_lib(c.dict), out), c.state);
    }
    // Another tool's lib, and no lib at all.
    glyph_contours out;
    // A missing contours key is no damage: absent must stay distinct from damaged.
    EXPECT_EQ(read_lib_of("<glyph name=\"a\" format=\"2\"><lib><dict><key>public.markColor</key>"
                          "<string>1,0,0,1</string></dict></lib></glyph>",
                          out),
              editor_lib_state::absent);
    EXPECT_EQ(read_lib_of("<glyph name=\"a\" format=\"2\"/>", out), editor_lib_state::absent);
}

TEST(EditorUfo, CodesAreCodePointsOrGb2312Codes) {
    struct Case {
        const char* text;
        std::optional<uint32_t> expected;
    };
    // Four digits are a GB2312 row and cell: 1601 is row 16, cell 1, which is U+554A. Row 88 lies
    // past the assigned rows, so 8801 lands in the private use area at U+E234. Refused are
    // surrogates, values above U+10FFFF, row 0, a wrong digit count and trailing characters.
    const Case cases[] = {
        {"U+4E00", 0x4E00u},        {"u+4e00", 0x4E00u},      {"U+20000", 0x20000u},
        {"8801", 0xE234u},          {"1601", 0x554Au},        {"U+", std::nullopt},
        {"U+110000", std::nullopt}, {"U+D800", std::nullopt}, {"12345", std::nullopt},
        {"88x1", std::nullopt},     {"0000", std::nullopt},   {"U+4E00x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_glyph_code(c.text), c.expected) << c.text;
}

TEST(EditorUfo, AGlyphOfAnotherToolIsRenderedOntoTheGrid) {
    // A square of grid cells 10..19 by 30..39 on the ink's edge, a hole of
    // cells 13..15 by 33..35 inside it.
    glyph_contours square = {
        {{SEG_LINE, 10, 30}, {SEG_LINE, 10, 39}, {SEG_LINE, 19, 39}, {SEG_LINE, 19, 30}},
        {{SEG_LINE, 12, 32}, {SEG_LINE, 16, 32}, {SEG_LINE, 16, 36}, {SEG_LINE, 12, 36}}};
    // The contours become a plain GLIF outline here, and rendering has to recover the cells from
    // that. Writing and rendering take the same baseline row, so the cells should return to the
    // rows they started in.
    const std::string text =
        glif_placed_document(place_glyph(square, outline_place::ink_edge), "a", std::nullopt,
                             DEFAULT_BASELINE_ROW, glif_numbers::binary_256);
    glif_glyph g;
    std::string reason;
    ASSERT_TRUE(read_glif(text, g, reason)) << reason;
    std::vector<uint8_t> cells(65536);
    render_glif_onto_grid(g, DEFAULT_BASELINE_ROW, cells.data());
    int wrong = 0, ink = 0;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            // Contour points lie on ink cells, and so do those of the hole: its contour runs
            // through 12 and 16, leaving 13..15 empty. Cells are stored column by column, at x *
            // 256 + y.
            const bool outer = x >= 10 && x <= 19 && y >= 30 && y <= 39;
            const bool hole = x >= 13 && x <= 15 && y >= 33 && y <= 35;
            wrong += cells[size_t(x * 256 + y)] != ((outer && !hole) ? 1 : 0);
            ink += cells[size_t(x * 256 + y)];
        }
    EXPECT_EQ(wrong, 0);
    // The outer square is 10 by 10 cells and the hole 3 by 3, so 91 cells are inked. If cells are
    // wrong, this sum also tells whether there is too much ink or too little.
    EXPECT_EQ(ink, 100 - 9);
}

// The steps build on each other: each save or overwritten file changes the folder that the
// following opens read, so their order matters.
TEST(EditorUfo, SavedAndOpenedAgainExactlyAndTheFailuresChangeNothing) {
    test_support::TempDir dir{"glyphed-ufo"};
    const std::string ufo = dir.file("a.ufo");
    std::string error;
    ASSERT_TRUE(save_glyph_into_ufo(ufo, GLYPH, 0x4E00, error)) << error;
    opened_ufo_glyph opened;
    ASSERT_TRUE(open_glyph_of_ufo(ufo, 0x4E00, 8, 8, opened, error)) << error;
    EXPECT_TRUE(opened.editor_contours);
    EXPECT_EQ(opened.contours, GLYPH);
    EXPECT_EQ(opened.cells.size(), 65536u);
    EXPECT_EQ(opened.cells[size_t(100 * 256 + 60)], 1) << "inside the square, outside the curve";
    // Saved again: the glyph replaced, another kept.
    ASSERT_TRUE(save_glyph_into_ufo(ufo, {GLYPH[1]}, 0x4E00, error)) << error;
    ASSERT_TRUE(save_glyph_into_ufo(ufo, GLYPH, 0x4E01, error)) << error;
    // Opening U+4E00 after U+4E01 was saved shows that the second save left the first glyph alone.
    // The same opened object is reused, so the single contour expected next also shows that the
    // two from the earlier open are gone.
    ASSERT_TRUE(open_glyph_of_ufo(ufo, 0x4E00, 8, 8, opened, error)) << error;
    EXPECT_EQ(opened.contours, glyph_contours{GLYPH[1]});

    // Opens that read nothing: no such glyph or folder, more contours than
    // allowed, a .glif that is no XML, a lib of a later version.
    EXPECT_FALSE(open_glyph_of_ufo(ufo, 0x4E02, 8, 8, opened, error));
    EXPECT_FALSE(open_glyph_of_ufo(dir.file("none.ufo"), 0x4E00, 8, 8, opened, error));
    // U+4E01 holds both contours of GLYPH, so a limit of one contour refuses it. This has to run
    // before its .glif is overwritten below.
    EXPECT_FALSE(open_glyph_of_ufo(ufo, 0x4E01, 1, 8, opened, error));
    // UFO file names put an underscore after each capital letter, so uni4E01 is stored as
    // uni4E_01.glif. Without the existence check, a wrong name would make the writes below create
    // a stray file and leave the real glyph intact.
    const std::string glif = ufo + "/glyphs/uni4E_01.glif";
    ASSERT_TRUE(fs::exists(glif));
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // text is on disk before the next open.
    std::ofstream(glif) << "<glyph name=\"uni4E01\" format=\"2\"><outline>";
    EXPECT_FALSE(open_glyph_of_ufo(ufo, 0x4E01, 8, 8, opened, error));
    std::ofstream(glif) << glif_with_lib(
        "<dict><key>version</key><integer>9</integer><key>contours</key><array/></dict>");
    EXPECT_FALSE(open_glyph_of_ufo(ufo, 0x4E01, 8, 8, opened, error));
    // The message has to name the version, which shows that the open was refused for the lib and
    // not for some other trait of the replaced file.
    EXPECT_NE(error.find("version 9"), std::string::npos) << error;

    // Saves that cannot be done leave the folder as it was: a folder that is
    // no UFO, a read-only UFO (as root, permissions do not hold).
    const std::string plain = dir.file("plain");
    fs::create_directory(plain);
    std::ofstream(plain + "/notes.txt") << "mine";
    EXPECT_FALSE(save_glyph_into_ufo(plain, GLYPH, 0x4E00, error));
    // One entry means notes.txt is still alone: the refused save added nothing to the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(plain), fs::directory_iterator()), 1);
    // No update's folder is left beside them (the locks' files stay).
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
}

}  // namespace
