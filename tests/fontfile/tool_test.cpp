// glyphed-tool dump and init-def, end to end.
#include "font_fixture.h"
#include "fontfile/definition.h"
#include "tool_run.h"

using namespace font_test;

namespace {

class FontTool : public ScratchDir {};

// The slots are filled by hand so that the expected text can be written out point by point. 8905
// is saved before 8801, yet the dump lists them in code order.
TEST_F(FontTool, DumpListsEntriesAndPointsOfSavedCodes) {
    std::string file = fresh();
    std::string reason;
    reset_model();
    library.lib_count = 2;
    uint8_t* s1 = library_slot(1);
    // A slot starts with its point count, followed by three bytes a point; the count is not stored
    // in the file, where the length 2 * 3 = 6 stands for it.
    s1[0] = 2;
    const uint8_t p1[] = {3, 10, 20, 0, 30, 40};
    std::memcpy(s1 + 1, p1, sizeof p1);
    library_slot(2)[0] = 0;
    ASSERT_TRUE(write_font_character(file, char_index_of(8905), library, reason));
    set_library({1});
    ASSERT_TRUE(write_font_character(file, char_index_of(8801), library, reason));

    ToolRun all = run_tool(dir, {"dump", file});
    ASSERT_EQ(all.status, 0) << all.err;
    // The second contour is empty but still listed, at offset 6 behind the first one's bytes.
    // Codes without contours are left out of a full dump.
    EXPECT_EQ(all.out,
              "code 8801: 1 contours\n"
              "contour 1 3 page 12 offset 0: 0,20,190\n"
              "code 8905: 2 contours\n"
              "contour 1 6 page 25 offset 0: 3,10,20 0,30,40\n"
              "contour 2 0 page 25 offset 6:\n");
    ToolRun one = run_tool(dir, {"dump", file, "8801"});
    EXPECT_EQ(one.out, "code 8801: 1 contours\ncontour 1 3 page 12 offset 0: 0,20,190\n");
    // Asked for by name, an empty code does get a line, and the run is no error.
    ToolRun none = run_tool(dir, {"dump", file, "9184"});
    EXPECT_EQ(none.out, "code 9184: 0 contours\n");
}

TEST_F(FontTool, DumpRefusesBadFilesAndCodes) {
    std::vector<uint8_t> bytes = fresh_font_file();
    put_word(&bytes[104 * 512], 7);  // 8905: a length that is not a multiple of 3
    // 25 * 16384 = 409600 is the start of 8905's data area, 196608 + 104 * 2048.
    put_word(&bytes[104 * 512 + 8], 25);
    write_bytes(path("bad.e00"), bytes);
    ToolRun bad = run_tool(dir, {"dump", path("bad.e00")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err.rfind("glyphed-tool: dump: " + path("bad.e00") + ": code 8905: ", 0), 0u)
        << bad.err;
    // One newline means the whole complaint is a single line.
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);

    // 9185 is one past the last code. A bad argument exits with 2, a file that cannot be read or
    // is refused with 1.
    EXPECT_EQ(run_tool(dir, {"dump", fresh(), "9185"}).status, 2);
    EXPECT_EQ(run_tool(dir, {"dump", path("missing")}).status, 1);
}

TEST_F(FontTool, InitDefWritesTheFontDirectoryField) {
    // Mapping C to the scratch folder makes kelm.def land there. The d: path is only text to be
    // stored, so it needs no mapping.
    ToolRun run = run_tool(dir, {"init-def", "--drive", "C=" + dir, "d:\\fonts\\song"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> def = read_bytes(path("kelm.def"));
    ASSERT_EQ(def.size(), 63u);
    std::vector<uint8_t> want(63, 0);
    // The field starts at byte 22 and runs to the end of the 63 bytes; the 13 characters of the
    // path are followed by zeros.
    std::memcpy(&want[22], "d:\\fonts\\song", 13);
    EXPECT_EQ(def, want);

    // The definition reads back as the editor reads it.
    FILE* f = std::fopen(path("kelm.def").c_str(), "rb");
    char font_dir[FONT_DIR_BUFFER_SIZE];
    ASSERT_EQ(read_font_dir(f, font_dir), FontDirStatus::Ok);
    std::fclose(f);
    EXPECT_STREQ(font_dir, "d:\\fonts\\song");

    // The field has 41 bytes, so 40 letters fill bytes 22 to 61 and leave byte 62 for the closing
    // zero; a 41st letter would take its place.
    std::string forty(40, 'a'), forty_one(41, 'a');
    EXPECT_EQ(run_tool(dir, {"init-def", "--drive", "C=" + dir, forty}).status, 0);
    EXPECT_EQ(read_bytes(path("kelm.def"))[62], 0);
    ToolRun long_name = run_tool(dir, {"init-def", "--drive", "C=" + dir, forty_one});
    EXPECT_EQ(long_name.status, 1);
    EXPECT_NE(long_name.err.find("longer than 40"), std::string::npos);
    EXPECT_EQ(read_bytes(path("kelm.def"))[22 + 39], 'a');  // the earlier file stays
}

}  // namespace
