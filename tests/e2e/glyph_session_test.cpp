// A session with the whole glyph, headless: open busy.dm, edit a point on
// its 12th contour, walk away and back, undo and redo, save the glyph into a
// new UFO, open it again, compile it; the UFO opens and saves that cannot
// be done; a drag and a band as one undo step each.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/headless.h"
#include "support/temp_dir.h"
#include "ui/headless_run.h"

namespace {

namespace fs = std::filesystem;

// From the open's library contour to the glyph's contour n (the walk starts
// at contour 1, so the first step shows contour 2).
std::string walk_to(int n) {
    std::string keys;
    for (int k = 1; k < n; ++k) keys += "key Shift+=\n";
    return keys;
}

// The file menu's UFO items (the fourth and fifth) with their two answers;
// an open first answers "n" to the question whether to save the changes.
std::string ufo_item(int downs, const std::string& folder, const std::string& code) {
    std::string keys = "key Alt+F\n";
    for (int k = 0; k < downs; ++k) keys += "key Down\n";
    keys += "key Enter\n";
    if (downs == 4) keys += "key n\n";
    return keys + "type " + folder + "\nkey Enter\ntype " + code + "\nkey Enter\n";
}
std::string save_ufo(const std::string& folder, const std::string& code) {
    return ufo_item(3, folder, code);
}
std::string open_ufo(const std::string& folder, const std::string& code) {
    return ufo_item(4, folder, code);
}

class GlyphSession : public ::testing::Test {
  protected:
    test_support::TempDir temp{"glyphed-glyph"};
    std::string dir = temp.str();
    headless::RunResult run(const std::string& script, const std::vector<std::string>& args) {
        return headless::run_script(script, args, dir, 60);
    }
    std::map<std::string, std::string> dump(const std::string& name) {
        return headless::parse_dump(dir + "/" + name);
    }
    std::string file(const std::string& name) { return headless::read_file(dir + "/" + name); }
};

TEST_F(GlyphSession, EditWalkUndoRedoSaveReopenCompile) {
    const std::string busy = GLYPHED_SOURCE_DIR "/examples/busy.dm";
    auto r = run(walk_to(12) + "dump before.txt\nkey Up\ndump edited.txt\n" +
                     "key Shift+=\nkey Shift+=\nkey Shift+Kp-\nkey Shift+Kp-\ndump back.txt\n" +
                     "key Ctrl+Z\ndump undone.txt\nkey Ctrl+Y\ndump redone.txt\n" +
                     save_ufo("new.ufo", "U+4E00") + "key Enter\nkey q\nkey n\n",
                 {busy});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto before = dump("before.txt"), edited = dump("edited.txt"), back = dump("back.txt"),
               undone = dump("undone.txt"), redone = dump("redone.txt");
    EXPECT_EQ(before.at("traced_count"), "14");
    EXPECT_EQ(before.at("traced_index"), "12");
    EXPECT_EQ(before.at("contour_source"), "2");
    EXPECT_NE(edited.at("work"), before.at("work"));
    EXPECT_EQ(back.at("traced_index"), "12");
    EXPECT_EQ(back.at("work"), edited.at("work")) << "the edit stays in the glyph";
    EXPECT_EQ(undone.at("traced_index"), "12");
    EXPECT_EQ(undone.at("work"), before.at("work"));
    EXPECT_EQ(redone.at("work"), edited.at("work"));
    ASSERT_TRUE(fs::exists(dir + "/new.ufo/glyphs/uni4E_00.glif"));

    // Opened again from the command line: the 12th contour as edited, and
    // the glyph saved once more gives the same document, contour for contour.
    r = run(walk_to(12) + "dump reopened.txt\n" + save_ufo("again.ufo", "U+4E00") +
                "key Enter\nkey q\nkey n\n",
            {dir + "/new.ufo", "U+4E00"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dump("reopened.txt").at("work"), edited.at("work"));
    EXPECT_EQ(dump("reopened.txt").at("traced_count"), "14");
    EXPECT_EQ(file("again.ufo/glyphs/uni4E_00.glif"), file("new.ufo/glyphs/uni4E_00.glif"));

    // Compiled: the font's glyph has the 14 contours.
    if (headless::run_program("/usr/bin/which", {"fontmake"}).status != 0)
        GTEST_SKIP() << "fontmake is not installed";
    r = headless::run_program(GLYPHED_TOOL_BIN, {"font", dir + "/new.ufo", "-o", dir + "/new.otf"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = headless::run_program("/usr/bin/python3",
                              {"-c",
                               "import sys\nfrom fontTools.ttLib import TTFont\n"
                               "from fontTools.pens.recordingPen import RecordingPen\n"
                               "f = TTFont(sys.argv[1]); p = RecordingPen()\n"
                               "f.getGlyphSet()[f.getBestCmap()[0x4E00]].draw(p)\n"
                               "print(sum(1 for op, _ in p.value if op == 'moveTo'))\n",
                               dir + "/new.otf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "14\n");
}

TEST_F(GlyphSession, AGlyphThatCannotBeReadOrSavedChangesNothing) {
    const std::string busy = GLYPHED_SOURCE_DIR "/examples/busy.dm";
    // A UFO whose glyph is no XML, and a folder that is not a UFO.
    auto r = run(save_ufo("bad.ufo", "U+4E00") + "key Enter\nkey q\nkey n\n", {busy});
    ASSERT_EQ(r.status, 0) << r.err;
    headless::write_file(dir + "/bad.ufo/glyphs/uni4E_00.glif", "<glyph name=\"uni4E00\"><outl");
    fs::create_directory(dir + "/plain");
    headless::write_file(dir + "/plain/notes.txt", "mine");

    // One run each, as the file menu opens at the item chosen last.
    struct Case {
        const char* name;
        std::string keys;
        const char* message;
    };
    const Case cases[] = {
        {"a glyph that is no XML", open_ufo("bad.ufo", "U+4E00"), "文件模式错! "},
        {"no glyph of the code point", open_ufo("bad.ufo", "U+4E01"), "文件模式错! "},
        {"a folder that is not a UFO", save_ufo("plain", "U+4E00"), "字库文件写入失败! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r = run(walk_to(3) + "key Up\ndump before.txt\n" + c.keys +
                    "shot error.png\nkey Enter\ndump after.txt\nkey q\nkey n\n",
                {busy});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.keys.find("plain") == std::string::npos ? "bad.ufo" : "plain"),
                  std::string::npos)
            << r.err;
        const auto before = dump("before.txt"), after = dump("after.txt");
        for (const char* key : {"work", "cur_point", "traced_count", "traced_index",
                                "contour_source", "lib_count", "glyph_ink", "glyph_traced"})
            EXPECT_EQ(after.at(key), before.at(key)) << key;
        const headless_run::Shot shot{headless::read_shot(dir + "/error.png")};
        EXPECT_TRUE(headless_run::shot_shows(shot, 18, 27, c.message, 4, 7));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/plain"), fs::directory_iterator()), 1);
}

// The pointer's gestures are one undo step each, however many moves they
// take: a drag of the active point, and a band's deletion.
TEST_F(GlyphSession, ADragAndABandAreOneStepEach) {
    struct Case {
        const char* name;
        const char* gesture;
    };
    const Case cases[] = {
        {"drag",
         "mouse 300 300 right\nmouse 200 250 right\nmouse 250 260 right\n"
         "mouse 250 260 none\n"},
        {"band",
         "mouse 100 150 both\nmouse 150 330 both\nmouse 150 330 none\n"
         "mouse 150 330 left\nmouse 150 330 none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run(std::string("dump start.txt\n") + c.gesture +
                         "dump after.txt\nkey Ctrl+Z\ndump undone.txt\nkey Ctrl+Y\n"
                         "dump redone.txt\nkey q\nkey n\n",
                     {});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(dump("after.txt").at("work"), dump("start.txt").at("work"));
        EXPECT_EQ(dump("undone.txt").at("work"), dump("start.txt").at("work"));
        EXPECT_EQ(dump("redone.txt").at("work"), dump("after.txt").at("work"));
    }
}

}  // namespace
