// The save behind the exit question, the open commands and the file menu,
// through the editor run headless: a save that fails or is cancelled returns
// to the editing (or, before a dot-matrix open, lets the open go on), a good
// one ends the run, and after it nothing asks again.
#include <sstream>

#include "font_fixture.h"
#include "fontfile/definition.h"
#include "fontfile/font_reader.h"
#include "support/glyph_fixtures.h"
#include "support/headless.h"

using namespace font_test;

namespace {

class ExitQuestion : public ScratchDir {
  protected:
    headless::RunResult run(const std::string& script) {
        return headless::run_script(script, {"--drive", "C=" + dir}, dir, 60);
    }
    void write_definition(const char* font_dir) {
        FILE* f = std::fopen(path("kelm.def").c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_TRUE(write_definition_file(f, font_dir));
        std::fclose(f);
    }
    // The library of a dump, as the save would write it at code into a fresh file.
    std::vector<uint8_t> expected_save(const std::string& dump_name, int code) {
        auto d = headless::parse_dump(path(dump_name));
        reset_model();
        library.lib_count = int16_t(std::stoi(d.at("lib_count")));
        for (int n = 1; n <= library.lib_count; ++n) {
            std::string points;
            int count = headless::dump_slot(d, n, &points);
            uint8_t* slot = library_slot(n);
            slot[0] = uint8_t(count);
            std::istringstream in(points);
            int k, x, y;
            char comma;
            for (int i = 0; i < count && in >> k >> comma >> x >> comma >> y; ++i) {
                slot[1 + 3 * i] = uint8_t(k);
                slot[2 + 3 * i] = uint8_t(x);
                slot[3 + 3 * i] = uint8_t(y);
            }
        }
        std::vector<uint8_t> bytes = fresh_font_file();
        place_character(bytes, char_index_of(code), library);
        return bytes;
    }
};

// "s" stores the contour (and shows one information box), so the library counts as changed.
const char* const STORE = "key s\nkey Enter\n";

TEST_F(ExitQuestion, FailedOrCancelledSaveReturnsToTheEditing) {
    struct Case {
        const char* what;
        const char* font_dir;  // nullptr: no definition file
        const char* keys;      // after "y" at the question, until back in the editor
        const char* diagnostic;
    } cases[] = {
        {"no definition file", nullptr, "key Enter\n", "no kelm.def"},
        {"font drive not mapped", "q:\\fonts", "key Enter\nkey Enter\n", "can't open font file"},
        {"Esc at the typeface", "c:\\", "key Esc\n", nullptr},
        {"Esc at the code", "c:\\", "key Enter\nkey Esc\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("kelm.def"));
        if (c.font_dir) write_definition(c.font_dir);
        headless::RunResult r = run(std::string(STORE) + "key q\nkey y\n" + c.keys +
                                    "key Down\ndump after.txt\nkey q\nkey n\n");
        ASSERT_EQ(r.status, 0) << r.err;
        auto d = headless::parse_dump(path("after.txt"));
        EXPECT_EQ(d.at("lib_modified"), "1");
        EXPECT_EQ(d.at("cur_y"), "97") << "the Down key reached the editor";
        if (c.diagnostic) {
            EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << r.err;
        }
    }
}

TEST_F(ExitQuestion, GoodSaveEndsTheRun) {
    write_definition("c:\\");
    headless::RunResult r =
        run(std::string(STORE) +
            "dump before.txt\nkey Alt+F4\nkey y\nkey Enter\ntype 8905\nkey Enter\nkey Enter\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(path("foutline.e00")), expected_save("before.txt", 8905));
}

TEST_F(ExitQuestion, NoQuestionAfterASaveFromTheMenu) {
    write_definition("c:\\");
    // File menu, third item; typeface 1, code 9001, the information box; then q ends at once.
    headless::RunResult r =
        run(std::string(STORE) +
            "dump before.txt\nkey Alt+F\nkey Down\nkey Down\nkey Enter\n"
            "key Enter\ntype 9001\nkey Enter\nkey Enter\ndump saved.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(headless::parse_dump(path("saved.txt")).at("lib_modified"), "0");
    EXPECT_EQ(read_bytes(path("foutline.e00")), expected_save("before.txt", 9001));
}

// Before an image open, a failed save cancels the open; before a dot-matrix
// open, the open goes on whatever the save did.
TEST_F(ExitQuestion, SaveQuestionBeforeOpening) {
    static uint8_t cells[GLYPH_CELLS];
    glyph_fixtures::clear(cells);
    glyph_fixtures::fill_block(cells, 20, 30, 60, 20);
    glyph_fixtures::fill_block(cells, 150, 40, 30, 150);
    ASSERT_TRUE(glyph_fixtures::write_matrix_file(path("g.dm"), cells));

    // Image: y, the error box of the missing definition file; Down then reaches the editor.
    headless::RunResult r = run(std::string(STORE) +
                                "key Alt+F\nkey Enter\nkey y\nkey Enter\n"
                                "key Down\ndump image.txt\nkey q\nkey n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = headless::parse_dump(path("image.txt"));
    EXPECT_EQ(d.at("cur_y"), "97");
    EXPECT_EQ(d.at("lib_count"), "1");
    EXPECT_EQ(d.at("lib_modified"), "1");
    EXPECT_NE(r.err.find("no kelm.def"), std::string::npos);

    // Dot-matrix: the same failed save, then the file name and the new library.
    r = run(std::string(STORE) +
            "key Alt+F\nkey Down\nkey Enter\nkey y\nkey Enter\n"
            "type g.dm\nkey Enter\ndump matrix.txt\nkey q\nkey n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    d = headless::parse_dump(path("matrix.txt"));
    EXPECT_EQ(d.at("traced_count"), "2");
    EXPECT_EQ(d.at("lib_modified"), "1");

    // Image after a good save: the open goes on to its file name (left with Esc).
    write_definition("c:\\");
    r = run(std::string(STORE) +
            "dump before.txt\nkey Alt+F\nkey Enter\nkey y\n"
            "key Enter\ntype 8801\nkey Enter\nkey Enter\nkey Esc\ndump after.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(headless::parse_dump(path("after.txt")).at("lib_modified"), "0");
    EXPECT_EQ(read_bytes(path("foutline.e00")), expected_save("before.txt", 8801));
}

// Edits of the work contour not stored with "s" bring up the question too;
// walking to another contour drops them without one.
TEST_F(ExitQuestion, UnstoredEditsAreAskedAbout) {
    struct Case {
        const char* what;
        const char* edit;
        bool asked;
    } cases[] = {
        {"point moved", "key Down\n", true},
        {"point added", "key Ins\nkey Enter\n", true},
        {"point deleted", "key Del\nkey Enter\n", true},
        {"moved and back again", "key Down\nkey Up\n", false},
        {"walked on with = (unshifted +)", "key Down\nkey =\n", false},
    };
    for (const char* quit : {"q", "Alt+F4"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + quit);
            std::filesystem::remove(path("d.txt"));
            // Asked: Esc goes back to the editing, which dumps and ends.
            headless::RunResult r =
                run(std::string(c.edit) + "key " + quit + "\nkey Esc\ndump d.txt\nkey q\nkey n\n");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(std::filesystem::exists(path("d.txt")), c.asked);
        }
    }
}

// "y" stores the edits as "s" would, into the slot they came from or a new
// slot for a traced outline, then saves.
TEST_F(ExitQuestion, YesStoresTheEditsThenSaves) {
    static uint8_t cells[GLYPH_CELLS];
    glyph_fixtures::clear(cells);
    glyph_fixtures::fill_block(cells, 20, 30, 60, 20);
    glyph_fixtures::fill_block(cells, 150, 40, 30, 150);
    ASSERT_TRUE(glyph_fixtures::write_matrix_file(path("g.dm"), cells));
    write_definition("c:\\");
    struct Case {
        const char* what;
        const char* before;  // up to the edit
        size_t slot;         // where the edited contour lands
        size_t contours;
    } cases[] = {
        {"library slot", "", 0, 1},
        {"traced outline", "key Alt+F\nkey Down\nkey Enter\ntype g.dm\nkey Enter\nkey Shift+=\n", 2,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path("foutline.e00"));
        // The store's information box, typeface 1, code 8905, the saved box.
        headless::RunResult r = run(std::string(c.before) +
                                    "key Down\ndump before.txt\nkey q\nkey y\nkey Enter\n"
                                    "key Enter\ntype 8905\nkey Enter\nkey Enter\n");
        ASSERT_EQ(r.status, 0) << r.err;
        auto d = headless::parse_dump(path("before.txt"));
        std::vector<uint8_t> file = read_bytes(path("foutline.e00"));
        std::vector<font_character> all;
        font_file_error error;
        ASSERT_TRUE(read_font_file(file.data(), file.size(), all, error)) << error.reason;
        const font_character& ch = all[size_t(char_index_of(8905))];
        ASSERT_EQ(ch.contours.size(), c.contours);
        std::ostringstream work;
        for (const control_point& p : ch.contours[c.slot].points)
            work << " " << int(p.kind) << "," << int(p.x) << "," << int(p.y);
        EXPECT_EQ(work.str().substr(1), d.at("work"));
    }
}

// A store the library refuses shows its message and the question comes
// again: "n" then ends the run without a save.
TEST_F(ExitQuestion, RefusedStoreAsksAgain) {
    std::string grow = "key Ins\n";
    for (int i = 0; i < 73; ++i) grow += "key Enter\n";  // 81 points, one more than a slot holds
    headless::RunResult r =
        run(grow + "key q\nkey y\nkey Enter\nkey n\ndump d.txt\nkey q\nkey n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("d.txt"))) << "the second question ended the run";
    EXPECT_EQ(r.err.find("no kelm.def"), std::string::npos) << "no save was tried";
}

// Before an open as well: "y" stores the moved point (then the save fails
// for want of a definition file and the image open is cancelled).
TEST_F(ExitQuestion, UnstoredEditsAreAskedAboutBeforeAnOpen) {
    headless::RunResult r = run(
        "key Down\nkey Alt+F\nkey Enter\nkey y\nkey Enter\nkey Enter\ndump d.txt\nkey q\nkey n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = headless::parse_dump(path("d.txt"));
    EXPECT_EQ(d.at("lib_modified"), "1");
    EXPECT_NE(r.err.find("no kelm.def"), std::string::npos);
    std::string slot;
    headless::dump_slot(d, 1, &slot);
    EXPECT_EQ(slot, d.at("work"));
}

}  // namespace
