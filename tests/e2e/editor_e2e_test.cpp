// The editor run headless from scripts: the start screen, the ways out of the
// main loop, and the mouse gestures on the work area.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fontfile/definition.h"
#include "support/headless.h"
#include "support/temp_dir.h"
#include "ui/headless_run.h"

namespace {

// Screen position of the first octagon point (64, 96), where start-up puts
// the pointer: x = 2 * 64, y = 96 * 880 / 510 + 40.
constexpr int START_X = 128;
constexpr int START_Y = 205;

const char* const OCTAGON =
    "3,64,96 3,64,160 3,96,192 3,160,192 3,192,160 3,192,96 3,160,64 3,96,64";

class EditorScript : public ::testing::Test {
  protected:
    test_support::TempDir temp{"glyphed-e2e"};
    std::string dir;
    void SetUp() override {
        dir = temp.str();
        ASSERT_FALSE(dir.empty());
    }
    headless::RunResult run(const std::string& script, const std::vector<std::string>& args = {}) {
        return headless::run_script(script, args, dir, 60);
    }
    std::map<std::string, std::string> dump(const std::string& name) {
        return headless::parse_dump(dir + "/" + name);
    }
    std::vector<uint8_t> shot(const std::string& name) {
        return headless::read_shot(dir + "/" + name);
    }
};

int pixel(const std::vector<uint8_t>& s, int x, int y) { return s[y * 640 + x]; }

TEST_F(EditorScript, StartScreenAndState) {
    auto r = run("shot start.png\ndump start.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto s = shot("start.png");
    ASSERT_EQ(s.size(), 640u * 480u);

    // Menu bar strip in cyan behind the titles; text drawn on it.
    int cyan = 0, other = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 640; ++x) (pixel(s, x, y) == 3 ? cyan : other)++;
    EXPECT_GT(cyan, 640 * 16 / 2);
    EXPECT_GT(other, 500) << "the four titles";
    EXPECT_EQ(pixel(s, 150, 8), 3) << "between the first two titles";
    // Work area frame (physical (0, 40)-(511, 479)) and thumbnail box frame
    // ((512, 40)-(639, 167)) in light grey.
    for (int x : {0, 255, 511}) {
        EXPECT_EQ(pixel(s, x, 40), 7);
        EXPECT_EQ(pixel(s, x, 479), 7);
    }
    for (int y : {41, 300, 478}) {
        EXPECT_EQ(pixel(s, 0, y), 7);
        EXPECT_EQ(pixel(s, 511, y), 7);
    }
    for (int x : {512, 600, 639}) {
        EXPECT_EQ(pixel(s, x, 40), 7);
        EXPECT_EQ(pixel(s, x, 167), 7);
    }
    // The octagon in the library colour inside the work area, the cursor mark
    // in colour 10 at the first point, and the thumbnail in the box.
    int contour = 0, cursor = 0, thumb = 0;
    for (int y = 41; y < 479; ++y)
        for (int x = 1; x < 511; ++x) {
            contour += pixel(s, x, y) == 4;
            cursor += pixel(s, x, y) == 10;
        }
    for (int y = 41; y < 167; ++y)
        for (int x = 513; x < 639; ++x) thumb += pixel(s, x, y) != 0;
    EXPECT_GT(contour, 500);
    EXPECT_GT(cursor, 4);
    EXPECT_GT(thumb, 100);
    EXPECT_EQ(pixel(s, START_X, START_Y), 10);
    EXPECT_EQ(pixel(s, 256, 300), 0) << "inside the octagon";

    const auto d = dump("start.txt");
    EXPECT_EQ(d.at("work"), OCTAGON);
    std::string slot1;
    EXPECT_EQ(headless::dump_slot(d, 1, &slot1), 8);
    EXPECT_EQ(slot1, OCTAGON);
    EXPECT_EQ(d.at("lib_count"), "1");
    EXPECT_EQ(d.at("lib_index"), "1");
    EXPECT_EQ(d.at("lib_modified"), "0");
    EXPECT_EQ(d.at("undo_len"), "24");
    EXPECT_EQ(d.at("cur_point"), "0");
    EXPECT_EQ(d.at("cur_x"), "64");
    EXPECT_EQ(d.at("cur_y"), "96");
    EXPECT_EQ(d.at("contour_source"), "1");
    EXPECT_EQ(d.at("pointer_shown"), "1");
}

TEST_F(EditorScript, QuitWithoutChangesEndsAtOnce) {
    for (const char* script :
         {"key q\n", "key Q\n", "key Alt+F4\n", "key Alt+F\nkey Up\nkey Enter\n"}) {
        SCOPED_TRACE(script);
        auto r = run(script);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    auto r = run("key q\n", {"--no-mouse"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(EditorScript, QuitAfterAStoreAsks) {
    // The question waits for an answer: the script runs out while it does.
    auto r = run("key s\nkey Enter\nkey q\n");
    EXPECT_EQ(r.status, 3) << r.err;

    // Esc returns to editing; n then ends the run without saving.
    r = run(
        "key s\nkey Enter\nkey Alt+F4\nkey Esc\nkey Down\ndump after_esc.txt\nkey Alt+F4\nkey n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = dump("after_esc.txt");
    EXPECT_EQ(d.at("lib_modified"), "1");
    EXPECT_EQ(d.at("cur_y"), "97");
    EXPECT_EQ(d.at("bells"), "1") << "one information box, no error";
}

TEST_F(EditorScript, RightPressWithoutMotionChangesNothing) {
    auto r =
        run("mouse 300 300 right\n"
            "mouse " +
            std::to_string(START_X) + " " + std::to_string(START_Y) +
            " none\n"
            "dump d.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = dump("d.txt");
    EXPECT_EQ(d.at("work"), OCTAGON);
    EXPECT_EQ(d.at("cur_point"), "0");
    EXPECT_EQ(d.at("pointer_shown"), "1");
}

TEST_F(EditorScript, DraggingPastTheEdgeStopsThereAndRestoreUndoesTheLastStep) {
    auto r =
        run("mouse 300 300 right\n"
            "mouse 200 250 right\n"
            "mouse 639 0 right\n"
            "mouse 639 0 none\n"
            "dump dragged.txt\n"
            "mouse 560 200 left\n"
            "mouse 560 200 none\n"
            "dump restored.txt\n"
            "key q\nkey n\n");  // the moved point was not stored
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = dump("dragged.txt");
    // The pointer stops at (511, 40): grid (255, 0).
    EXPECT_EQ(d.at("work").substr(0, 8), "3,255,0 ");
    EXPECT_EQ(d.at("cur_x"), "255");
    EXPECT_EQ(d.at("cur_y"), "0");
    d = dump("restored.txt");
    // The step before: pointer (200, 250) is grid (100, 122).
    EXPECT_EQ(d.at("work").substr(0, 10), "3,100,122 ");
    EXPECT_EQ(d.at("pointer_shown"), "1");
}

TEST_F(EditorScript, TheRestoreButtonLooksPressedWhileHeld) {
    // Held on the button, dragged off, released: pressed all the while, and
    // the restore happens on release.
    auto r =
        run("key Down\n"
            "shot normal.png\n"
            "mouse 560 200 left\nshot pressed.png\n"
            "mouse 100 300 left\nshot still.png\n"
            "mouse 100 300 none\nshot released.png\ndump d.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto normal = shot("normal.png"), pressed = shot("pressed.png"),
               still = shot("still.png"), released = shot("released.png");
    // A spot inside the button, clear of its label: fill 8 normal, 7 pressed.
    EXPECT_EQ(pixel(normal, 535, 201), 8);
    EXPECT_EQ(pixel(pressed, 535, 201), 7);
    EXPECT_EQ(pixel(still, 535, 201), 7);
    EXPECT_EQ(pixel(released, 535, 201), 8);
    EXPECT_EQ(dump("d.txt").at("work"), OCTAGON) << "the Down step was undone";
}

// A four-point contour in slot 2: a new contour at (10, 10), then three
// points added with clicks.
const char* const FOUR_POINTS =
    "key a\n"
    "key Ins\n"
    "mouse 100 100 left\nmouse 100 100 none\n"
    "mouse 300 100 left\nmouse 300 100 none\n"
    "mouse 300 300 left\nmouse 300 300 none\n"
    "dump four.txt\n";

TEST_F(EditorScript, ABandAroundAllPointsLeavesTheLast) {
    auto r = run(std::string(FOUR_POINTS) +
                 "mouse 5 45 both\n"
                 "mouse 500 470 both\nmouse 500 470 none\n"
                 "mouse 500 470 left\nmouse 500 470 none\n"
                 "dump after.txt\nkey q\n");
    ASSERT_EQ(r.status, 3) << "the new contour asks to be saved: " << r.err;
    auto d = dump("four.txt");
    ASSERT_EQ(d.at("work"), "0,10,10 0,50,34 0,150,34 0,150,151");
    d = dump("after.txt");
    EXPECT_EQ(d.at("work"), "0,150,151");
    EXPECT_EQ(d.at("cur_point"), "0");
    EXPECT_EQ(d.at("cur_x"), "150");
    EXPECT_EQ(d.at("undo_len"), "12");
    EXPECT_EQ(d.at("pointer_shown"), "1");
}

TEST_F(EditorScript, ACancelledBandRestoresTheScreenExactly) {
    auto r =
        run("mouse 250 250 none\n"
            "shot before.png\n"
            "mouse 60 60 both\n"
            "mouse 400 350 both\nmouse 420 380 both\nmouse 420 380 none\n"
            "shot band.png\n"
            "mouse 420 380 right\nmouse 420 380 none\n"
            "shot after.png\ndump d.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto before = shot("before.png"), band = shot("band.png"), after = shot("after.png");
    ASSERT_EQ(before.size(), 640u * 480u);
    EXPECT_NE(band, before) << "the band is on screen until the click";
    EXPECT_EQ(pixel(band, 60, 60), pixel(before, 60, 60) ^ 2);
    EXPECT_EQ(after, before);
    EXPECT_EQ(dump("d.txt").at("work"), OCTAGON);
    EXPECT_EQ(dump("d.txt").at("pointer_shown"), "1");
}

TEST_F(EditorScript, MotionOverTheSidePanelSelectsTheNearestPoint) {
    // Grid (315, 11) lies at 208 from both (192, 96) and (160, 64): the
    // earlier point wins.
    auto r = run("mouse 630 60 none\ndump d.txt\nkey q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = dump("d.txt");
    EXPECT_EQ(d.at("cur_point"), "15");
    EXPECT_EQ(d.at("cur_x"), "192");
    EXPECT_EQ(d.at("cur_y"), "96");
    EXPECT_EQ(d.at("work"), OCTAGON);
}

TEST_F(EditorScript, AKeyTypedWhileTheLeftButtonIsHeldIsNotLost) {
    // Alt+L typed during a click in the work area: both arrive, so the click
    // (Enter with no function yet) and the choice of the line function.
    auto r =
        run("mouse 200 300 left\nkey Alt+L\nmouse 200 300 none\ndump d.txt\n"
            "key Enter\ndump line.txt\nkey q\nkey n\n");  // the changed kind was not stored
    ASSERT_EQ(r.status, 0) << r.err;
    auto d = dump("d.txt");
    EXPECT_EQ(d.at("edit_function"), "3");
    EXPECT_EQ(d.at("work"), OCTAGON);
    d = dump("line.txt");
    EXPECT_EQ(d.at("work").substr(0, 8), "0,64,96 ");
}

// Each line is taken only once the editor waits again, so a key's command
// (which may move the pointer) has run before the next line, with no shot or
// dump between them to hold it back.
TEST_F(EditorScript, LinesAfterAKeyWaitForItsCommand) {
    struct Case {
        const char* name;
        const char* script;
        std::map<std::string, std::string> expected;
        bool edited;  // unstored edits: the exit question wants an answer
    };
    const Case cases[] = {
        {"motion after PgDn selects the point under the pointer",
         "key PgDn\nmouse 300 300 none\n",
         {{"cur_point", "9"}, {"work", OCTAGON}},
         false},
        {"a click after Up adds the point where it was clicked",
         "key Ins\nkey Up\nmouse 300 300 left\nmouse 300 300 none\n",
         {{"cur_point", "3"},
          {"work",
           "3,64,95 3,150,151 3,64,160 3,96,192 3,160,192 3,192,160 3,192,96 "
           "3,160,64 3,96,64"}},
         true},
        {"a click on the restore button after Down undoes it",
         "key Down\nmouse 560 200 left\nmouse 560 200 none\n",
         {{"work", OCTAGON}},
         false},
        {"a band anchored where both buttons went down",
         "mouse 5 45 both\nmouse 510 478 both\nmouse 510 478 none\n"
         "mouse 510 478 left\nmouse 510 478 none\n",
         {{"cur_point", "0"}, {"work", "3,96,64"}},
         true},
    };
    for (const Case& c : cases) {
        auto r = run(std::string(c.script) + "dump d.txt\nkey q\n" + (c.edited ? "key n\n" : ""));
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const auto d = dump("d.txt");
        for (const auto& [name, value] : c.expected) EXPECT_EQ(d.at(name), value) << c.name;
    }
}

// A refused save keeps the editor running; once its box is closed, nothing
// of the box or of a text wider than the box is left on the screen.
TEST_F(EditorScript, ARefusedSaveLeavesTheScreenAsItWas) {
    struct Case {
        const char* name;
        const char* font_dir;  // for kelm.def; nullptr: no definition file
        const char* keys;      // up to the box of the failure
        const char* diagnostic;
    };
    const Case cases[] = {
        {"no definition file", nullptr, "", "no kelm.def"},
        // The typeface question first, then the font file cannot be made.
        {"font folder missing", "c:\\nofonts", "key Enter\n", "can't open font file"},
    };
    for (const Case& c : cases) {
        std::remove((dir + "/kelm.def").c_str());
        if (c.font_dir) {
            FILE* f = std::fopen((dir + "/kelm.def").c_str(), "wb");
            ASSERT_TRUE(f && write_definition_file(f, c.font_dir));
            std::fclose(f);
        }
        auto r = run("shot before.png\nkey Alt+F\nkey Down\nkey Down\nkey Enter\n" +
                     std::string(c.keys) + "shot box.png\nkey Enter\nshot after.png\nkey q\n");
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << c.name << ": " << r.err;
        const auto before = shot("before.png"), box = shot("box.png"), after = shot("after.png");
        ASSERT_EQ(after.size(), 640u * 480u) << c.name;
        EXPECT_NE(box, before) << c.name;
        int left = 0;
        for (size_t k = 0; k < after.size(); ++k) left += after[k] != before[k];
        EXPECT_EQ(left, 0) << c.name << ": pixels changed";
    }
}

TEST_F(EditorScript, ABandDeletionUpdatesThePointCount) {
    // Points (64, 96) and (64, 160) lie in the band: six are left.
    auto r =
        run("mouse 100 150 both\nmouse 150 330 both\nmouse 150 330 none\n"
            "mouse 150 330 left\nmouse 150 330 none\nshot after.png\ndump d.txt\nkey q\n"
            "key n\n");  // the deletion was not stored
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dump("d.txt").at("work_len"), "18");
    auto s = headless_run::Shot{shot("after.png")};
    EXPECT_TRUE(headless_run::shot_shows(s, 27, 67, "       6", 4, 15));
}

}  // namespace
