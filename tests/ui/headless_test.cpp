// The screen UI through the whole editor: headless runs with shots and dumps.
#include <cstring>
#include <fstream>
#include <string>

#include "headless_run.h"
#include "ui/menu.h"

namespace {

using namespace headless_run;

// Dumps are read back as text, so focus values are compared as strings. In the checks below "1"
// appears after a menu has closed and "2" while one is open.
constexpr const char* FOCUS_WORK_TEXT = "1";
constexpr const char* FOCUS_MENU_TEXT = "2";

// The item's highlight colour, read at the right end of its box (never under text).
int item_colour(const Shot& s, int16_t menu, int16_t item) {
    // The top right corner of the item box lies outside the text. The contour menu's 24 cells
    // start at column 47, so they cover x 368 to 559, and its item box ends at x 560, one pixel
    // further.
    const MenuRect r = menu_item_box(menu, item);
    return s.at(r.x2, r.y1);
}

// Goes over the whole menu, not just the wanted item, so a highlight left behind on another item
// fails as well. Colour 1 is the highlight and 3 the plain menu.
void expect_highlight(const Shot& s, int16_t menu, int16_t item) {
    for (int16_t i = 0; i < menu_table[menu].item_count; ++i)
        EXPECT_EQ(item_colour(s, menu, i), i == item ? 1 : 3) << "menu " << menu << " item " << i;
}

TEST(HeadlessMenus, EachMenuOpensAndClosesWithTheScreenRestored) {
    EditorRun r;
    // The keys stand in menu_table order, because the same index m picks the key, names the shots
    // and selects the table entry below.
    const char* keys[] = {"Alt+F", "Alt+E", "Alt+O", "Alt+H"};
    std::string script = "shot start.png\n";
    // The script is built in full first, since the editor runs it from start to end in one go. The
    // shots can only be checked after run() returns.
    for (int m = 0; m < 4; ++m) {
        script += std::string("key ") + keys[m] + "\nshot open" + std::to_string(m) + ".png\n";
        script += "key Esc\nshot closed" + std::to_string(m) + ".png\n";
    }
    script += "key q\n";
    // Must be ASSERT: the shots and dumps read below exist only if the script got through. The
    // editor's error output goes into the failure message.
    ASSERT_EQ(r.run(script), 0) << r.result().err;

    const Shot start = r.shot("start.png");
    for (int16_t m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        const Shot open = r.shot("open" + std::to_string(m) + ".png");
        // Without this check a key that did nothing would pass, since the closed shot equals the
        // start shot then too.
        EXPECT_FALSE(open == start);
        EXPECT_TRUE(r.shot("closed" + std::to_string(m) + ".png") == start);
        const MenuEntry& e = menu_table[m];
        EXPECT_TRUE(shot_shows(open, 1, e.title_col, e.title_text, 15, 1));
        // Item i is drawn in text row 2 + i, right under the title in row 1. A menu opened for the
        // first time has item 0 highlighted, so only that one stands on colour 1.
        for (int16_t i = 0; i < e.item_count; ++i)
            EXPECT_TRUE(shot_shows(open, 2 + i, e.drop_col, e.item_texts[i], 15, i == 0 ? 1 : 3))
                << i;
        expect_highlight(open, m, 0);
        // The frame runs one pixel inside the box: the corner itself keeps the fill colour 3, and
        // the line in colour 4 starts at x1 + 1 and y2 - 1. The sides reach up to y1 because there
        // is no top line.
        const MenuRect box = menu_drop_box(m);
        EXPECT_EQ(open.at(box.x1, box.y2), 3);
        EXPECT_EQ(open.at(box.x1 + 1, box.y2 - 1), 4);
        EXPECT_EQ(open.at(box.x2 - 1, box.y1), 4);
    }
    // The start-up screen: menu bar, side panel with its labels and numbers.
    EXPECT_TRUE(shot_shows(start, 1, 22, "编辑(Alt_E.       )", 15, 3));
    EXPECT_TRUE(shot_shows(start, 13, 70, "恢复", 4, 8));
    EXPECT_TRUE(shot_shows(start, 17, 67, "左钮执行功能", 1, 7));
    // Numbers are right-aligned in eight cells, and the leading spaces are compared too, so
    // leftover digits would fail. Row 27 is the point count, here 8, and row 29 the contour
    // number, here 1.
    EXPECT_TRUE(shot_shows(start, 27, 67, "       8", 4, 15));
    EXPECT_TRUE(shot_shows(start, 29, 67, "       1", 4, 15));
    // These twelve cells hold the hint for the chosen edit function, for instance the six wide
    // characters of "直线到下一点". They are blank until a function is chosen.
    EXPECT_TRUE(shot_shows(start, 21, 67, "            ", 1, 7));
}

TEST(HeadlessMenus, HighlightWrapsAndRememberedItems) {
    // One script carries the whole walk, because remembered items live only as long as the editor
    // runs. The highlight in the contour menu goes 0, 7, 0, 1 before the first Esc, then 0, 1, 2
    // before Right.
    EditorRun r;
    ASSERT_EQ(r.run("key Alt+O\n"
                    "key Up\n"
                    "shot wrapped.png\n"
                    "key Down\n"
                    "key Down\n"
                    "key Esc\n"
                    "dump esc.txt\n"
                    "key Alt+O\n"
                    "shot reopened.png\n"
                    "key Down\n"
                    "key Down\n"
                    "key Right\n"
                    "shot help.png\n"
                    "dump right.txt\n"
                    "key Right\n"
                    "shot file.png\n"
                    "dump right2.txt\n"
                    "key Left\n"
                    "dump left.txt\n"
                    "key Esc\n"
                    "dump closed.txt\n"
                    "key Alt+O\n"
                    "shot remembered.png\n"
                    "key Esc\n"
                    "key q\n"),
              0)
        << r.result().err;

    // Up from item 0 goes round to the last of the eight items, number 7.
    expect_highlight(r.shot("wrapped.png"), MENU_CONTOURS, 7);
    const Dump esc = r.dump("esc.txt");
    // The dump lists one remembered item per menu in menu_table order: file, edit, contours, help.
    // Esc was pressed with item 1 highlighted, yet the contour menu still has 0, so leaving with
    // Esc stores nothing.
    EXPECT_EQ(esc.at("remembered"), "0 0 0 0");
    EXPECT_EQ(esc.at("input_focus"), FOCUS_WORK_TEXT);
    expect_highlight(r.shot("reopened.png"), MENU_CONTOURS, 0);

    // Right from the contour menu stores item 2 and opens the help menu.
    const Dump right = r.dump("right.txt");
    // Only the third number changes: moving sideways stores the highlight of the menu being left,
    // unlike Esc above.
    EXPECT_EQ(right.at("remembered"), "0 0 2 0");
    EXPECT_EQ(right.at("active_menu"), "3");
    EXPECT_EQ(right.at("input_focus"), FOCUS_MENU_TEXT);
    expect_highlight(r.shot("help.png"), MENU_HELP, 0);
    // Right from help wraps to the file menu, Left goes back.
    EXPECT_EQ(r.dump("right2.txt").at("active_menu"), "0");
    expect_highlight(r.shot("file.png"), MENU_FILE, 0);
    // Left from menu 0 goes round to menu 3, the reverse of the step before.
    EXPECT_EQ(r.dump("left.txt").at("active_menu"), "3");
    EXPECT_EQ(r.dump("closed.txt").at("input_focus"), FOCUS_WORK_TEXT);
    // Item 2 was stored when Right left the contour menu. It outlives the visits to the help and
    // file menus and the Esc that closed the last one.
    expect_highlight(r.shot("remembered.png"), MENU_CONTOURS, 2);
}

TEST(HeadlessMenus, ShortcutInsideAnotherMenu) {
    // The first half presses a shortcut of the edit menu while the file menu is open. The second
    // half presses + while the edit menu is open, after Down and Right have left the contour menu
    // with item 1 highlighted.
    EditorRun r;
    ASSERT_EQ(r.run("shot start.png\n"
                    "key Alt+F\n"
                    "key Alt+L\n"
                    "dump line.txt\n"
                    "shot line.png\n"
                    "key Alt+E\n"
                    "shot edit.png\n"
                    "key Esc\n"
                    "key a\n"
                    "dump added.txt\n"
                    "key Alt+O\n"
                    "key Down\n"
                    "key Right\n"
                    "key Esc\n"
                    "key Alt+E\n"
                    "key Kp+\n"
                    "dump next.txt\n"
                    "key q\n"
                    "key n\n"),
              0)
        << r.result().err;

    const Dump line = r.dump("line.txt");
    // The shortcut acts like choosing the item: it sets the edit function, stores item 3 for the
    // edit menu, closes the open file menu and gives the focus back to the work area.
    EXPECT_EQ(line.at("edit_function"), "3");
    EXPECT_EQ(line.at("remembered"), "0 3 0 0");
    EXPECT_EQ(line.at("input_focus"), FOCUS_WORK_TEXT);
    const Shot shot = r.shot("line.png");
    // The title itself names the chosen function, in the same 20 cells whichever function it is,
    // so the neighbouring titles stay in place.
    EXPECT_TRUE(shot_shows(shot, 1, 22, "编辑(Alt_E.  直线  )", 15, 3));
    EXPECT_TRUE(shot_shows(shot, 21, 67, "直线到下一点", 1, 7));
    EXPECT_TRUE(shot_shows(shot, 22, 67, "            ", 1, 7));
    EXPECT_TRUE(shot_shows(shot, 1, 2, menu_table[0].title_text, 15, 3));  // the file menu closed
    // The edit menu opens on item 3 although its own highlight was never moved there; the shortcut
    // alone stored it.
    expect_highlight(r.shot("edit.png"), MENU_EDIT, 3);

    // + in the edit menu walks to the next library contour: from the added
    // one-point contour (slot 2) round to the octagon (slot 1).
    const Dump added = r.dump("added.txt");
    // The editor starts with one library contour, so a single "key a" makes two, and the new one
    // becomes the current one.
    EXPECT_EQ(added.at("lib_count"), "2");
    EXPECT_EQ(added.at("lib_index"), "2");
    const Dump next = r.dump("next.txt");
    EXPECT_EQ(next.at("lib_index"), "1");
    // Three numbers per point: 24 is the octagon with 8 points, while the added one-point contour
    // would give 3. This shows that the work contour was really loaded, not just the index moved.
    EXPECT_EQ(next.at("work_len"), "24");
    // Right had stored item 1 for the contour menu, by the rule tested in
    // HighlightWrapsAndRememberedItems. The 0 therefore shows that + stored its own item over it.
    EXPECT_EQ(next.at("remembered"), "0 3 0 0") << "the contour menu's item 0 is remembered";
    EXPECT_EQ(next.at("input_focus"), FOCUS_WORK_TEXT);
}

TEST(HeadlessDialogs, InformationAndErrorBoxes) {
    EditorRun r;
    std::string script =
        "shot start.png\nkey s\nshot info.png\ndump info.txt\nkey Enter\nshot after.png\n";
    // The library starts with one contour, so seven additions bring it to eight. The next "key a"
    // is the one refused with the error box.
    for (int i = 0; i < 7; ++i) script += "key a\n";
    // The dump before the last "key a" fixes the bell count, so the error's own bells can be told
    // from the earlier ones.
    script += "dump full.txt\nkey a\nshot error.png\ndump error.txt\nkey Enter\nkey q\nkey n\n";
    ASSERT_EQ(r.run(script), 0) << r.result().err;

    const Shot info = r.shot("info.png");
    EXPECT_TRUE(shot_shows(info, 14, 28, "消息框", 7, 1));
    EXPECT_TRUE(shot_shows(info, 17, 27, "该笔划已存! ", 1, 7));
    EXPECT_TRUE(shot_shows(info, 18, 21, "按回车键或鼠标左钮返回!", 1, 7));
    // The error box has its heading one row above the message. The information box has the message
    // in row 17, so row 16 must not show that heading.
    EXPECT_FALSE(shot_shows(info, 16, 27, "错误:", 1, 7));
    EXPECT_EQ(r.dump("info.txt").at("bells"), "1");
    // The box is gone and the work area under it is back.
    const Shot start = r.shot("start.png"), after = r.shot("after.png");
    // The area covers all the text of the box: the longest line, 23 cells from column 21, spans x
    // 160 to 343, and rows 14 to 18 span y 208 to 287. ASSERT stops at the first wrong pixel
    // instead of reporting thousands.
    for (int y = 202; y <= 340; ++y)
        for (int x = 150; x <= 350; ++x) ASSERT_EQ(after.at(x, y), start.at(x, y)) << x << "," << y;

    const Shot error = r.shot("error.png");
    EXPECT_TRUE(shot_shows(error, 17, 27, "错误:", 4, 7));
    EXPECT_TRUE(shot_shows(error, 18, 27, "笔划库已满! ", 4, 7));
    EXPECT_TRUE(shot_shows(error, 19, 21, "按回车键或鼠标左钮返回!", 4, 7));
    const long before = std::stol(r.dump("full.txt").at("bells"));
    // Only the difference counts, since the information box has already rung once in this run.
    EXPECT_EQ(std::stol(r.dump("error.txt").at("bells")) - before, 11);
}

// The file-name prompt of the dot-matrix open: width 18, at most 70 characters.
TEST(HeadlessDialogs, FileNameField) {
    EditorRun r;
    // The letters a to r are exactly 18 and just fill the field, so the s after them is the first
    // to scroll it. The second prompt starts empty, so the 70 x reach the limit exactly and the y
    // is one too many.
    ASSERT_EQ(r.run("key Alt+F\n"
                    "key Down\n"
                    "key Enter\n"
                    "type abcdefghijklmnopqr\n"
                    "shot t18.png\n"
                    "type s\n"
                    "shot t19.png\n"
                    "key Backspace\n"
                    "shot back.png\n"
                    "type -_/\n"
                    "dump ignored.txt\n"
                    "key Esc\n"
                    "dump esc.txt\n"
                    "key Alt+F\n"  // opens on the item chosen last time
                    "key Enter\n"
                    "type " +
                    std::string(70, 'x') +
                    "\n"
                    "dump seventy.txt\n"
                    "type y\n"
                    "dump full.txt\n"
                    "key Esc\n"
                    "key q\n"),
              0)
        << r.result().err;

    EXPECT_TRUE(shot_shows(r.shot("t18.png"), 17, 23, "请输入你的文件名:", 1, 7));
    // The cursor mark takes a cell of its own after the 18 characters, so 19 cells are compared.
    EXPECT_TRUE(shot_shows(r.shot("t18.png"), 19, 23, "abcdefghijklmnopqr_", 7, 1));
    // The 19th character pushes the a out on the left. Backspace then brings it back, so the field
    // shows the end of the name at full width.
    EXPECT_TRUE(shot_shows(r.shot("t19.png"), 19, 23, "bcdefghijklmnopqrs_", 7, 1));
    EXPECT_TRUE(shot_shows(r.shot("back.png"), 19, 23, "abcdefghijklmnopqr_", 7, 1));
    // The bell count runs over the whole script, so 0 also means that scrolling and Backspace made
    // no sound.
    EXPECT_EQ(r.dump("ignored.txt").at("bells"), "0");
    // Esc gives up the open command: no glyph has been loaded, so there is no ink.
    EXPECT_EQ(r.dump("esc.txt").at("glyph_ink"), "0");
    EXPECT_EQ(r.dump("seventy.txt").at("bells"), "0");
    // The 71st character rings, whereas the 70 before it did not.
    EXPECT_EQ(r.dump("full.txt").at("bells"), "1");
}

// The typeface question of the save command: ask_number of width 2.
TEST(HeadlessDialogs, NumberField) {
    EditorRun r;
    {
        // Definition file: the font directory at byte 22.
        std::ofstream def(r.path("kelm.def"), std::ios::binary);
        // 22 zero bytes put the directory at its offset. Filling up to 80 bytes with zeros also
        // ends the string.
        std::string bytes(22, '\0');
        bytes += "c:\\fonts";
        bytes.resize(80, '\0');
        def << bytes;
    }
    std::filesystem::create_directories(r.path("fonts"));
    // Two Downs reach item 2 only from item 0, so this works for the first save alone. Later saves
    // open on item 2 already and must not move the highlight.
    const std::string save = "key Alt+F\nkey Down\nkey Down\nkey Enter\n";
    const std::string save_again = "key Alt+F\nkey Enter\n";  // the file menu remembers the item
    // Four saves in one run, each starting from the typeface the one before left: 1 is replaced by
    // 2, then kept with Enter, replaced by 4 and left with Esc, and at last left at once with Esc.
    ASSERT_EQ(r.run(save +
                    "shot default.png\n"
                    "type 3\n"
                    "type 4\n"
                    "shot typed.png\n"
                    "dump second_digit.txt\n"
                    "key Backspace\n"
                    "key Enter\n"
                    "dump empty_enter.txt\n"
                    "type 2\n"
                    "key Enter\n"
                    "shot code.png\n"
                    "key Esc\n"
                    "dump chosen.txt\n" +
                    save_again + "shot default2.png\nkey Enter\nkey Esc\ndump kept.txt\n" +
                    save_again + "type 4\nkey Esc\ndump esc_typed.txt\n" + save_again +
                    "key Esc\ndump esc_first.txt\nkey q\n"),
              0)
        << r.result().err;

    EXPECT_TRUE(shot_shows(r.shot("default.png"), 17, 23, "1.宋 2.黑 3.楷 4.仿", 1, 7));
    EXPECT_TRUE(shot_shows(r.shot("default.png"), 20, 27, "1_ ", 7, 1));
    // The first digit typed replaces the offered 1 instead of following it. The 4 is refused with
    // a bell, since width 2 holds one digit and the cursor mark.
    EXPECT_TRUE(shot_shows(r.shot("typed.png"), 20, 27, "3_", 7, 1));
    EXPECT_EQ(r.dump("second_digit.txt").at("bells"), "1");
    // Enter on the emptied field rings and leaves the question open, so the 2 typed next still
    // goes into it.
    EXPECT_EQ(r.dump("empty_enter.txt").at("bells"), "2");
    EXPECT_TRUE(shot_shows(r.shot("code.png"), 19, 27, "8801_", 7, 1));
    // The typeface is stored as soon as its own question is answered; Esc at the code question
    // after it does not undo that.
    EXPECT_EQ(r.dump("chosen.txt").at("font_choice"), "2");
    EXPECT_TRUE(shot_shows(r.shot("default2.png"), 20, 27, "2_", 7, 1));
    EXPECT_EQ(r.dump("kept.txt").at("font_choice"), "2");
    // A digit typed before Esc is kept as well: the 4 is stored though Enter was never pressed.
    // The last save shows that Esc alone changes nothing.
    EXPECT_EQ(r.dump("esc_typed.txt").at("font_choice"), "4");
    EXPECT_EQ(r.dump("esc_first.txt").at("font_choice"), "4");
    // Still the two bells of the first save, so none of the later answers was refused.
    EXPECT_EQ(r.dump("esc_first.txt").at("bells"), "2");
}

TEST(HeadlessHelp, BothPagesAndTheRedraw) {
    EditorRun r;
    ASSERT_EQ(r.run("shot start.png\n"
                    "key Alt+H\n"
                    "key Enter\n"
                    "shot keys.png\n"
                    "key Enter\n"
                    "shot after.png\n"
                    "key Alt+H\n"
                    "key Down\n"
                    "key Enter\n"
                    "shot mouse.png\n"
                    "key Enter\n"
                    "dump after_mouse.txt\n"
                    "key q\n"),
              0)
        << r.result().err;

    const Shot keys = r.shot("keys.png");
    EXPECT_TRUE(shot_shows(keys, 5, 18, "热键帮助", 1, 7));
    EXPECT_TRUE(shot_shows(keys, 12, 28, "回车键:    选中菜单项或执行编辑功能", 1, 7));
    EXPECT_TRUE(shot_shows(keys, 26, 5, " 按回车键或鼠标左钮继续!", 1, 7));
    // The two corners of the work area show the panel's raised edge: light 15 at the top left and
    // dark 8 at the bottom right.
    EXPECT_EQ(keys.at(0, 40), 15);
    EXPECT_EQ(keys.at(511, 479), 8);
    const Shot mouse = r.shot("mouse.png");
    EXPECT_TRUE(shot_shows(mouse, 5, 11, "鼠标帮助", 1, 7));
    EXPECT_TRUE(shot_shows(mouse, 19, 5, " 按回车键或鼠标左钮继续!", 1, 7));

    // Back from the page: work area, panel and menu bar as at start, apart
    // from the cursor mark, which the help command does not redraw.
    const Shot start = r.shot("start.png"), after = r.shot("after.png");
    // Every differing pixel must have been cursor colour 10 at the start. More than 20 of them is
    // no cursor mark, and the test ends there rather than report a whole screen of pixels.
    long differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (after.at(x, y) != start.at(x, y)) {
                ++differing;
                EXPECT_EQ(start.at(x, y), 10) << "only cursor pixels may differ: " << x << "," << y;
                if (differing > 20) return;
            }
    EXPECT_EQ(r.dump("after_mouse.txt").at("input_focus"), "1");
}

}  // namespace

namespace {

using namespace headless_run;

// The contour number is red for a library contour and magenta for a traced
// outline; the point count follows the work contour.
TEST(HeadlessPanel, ContourNumberColourFollowsTheSource) {
    EditorRun r;
    // The script types the bare name busy.dm, which is looked up in the scratch folder, so the
    // example has to be there before the run.
    std::filesystem::copy_file(std::string(GLYPHED_SOURCE_DIR) + "/examples/busy.dm",
                               r.path("busy.dm"));
    ASSERT_EQ(r.run("key Alt+F\n"
                    "key Down\n"
                    "key Enter\n"
                    "type busy.dm\n"
                    "key Enter\n"
                    "shot library.png\n"
                    "dump library.txt\n"
                    "key +\n"
                    "shot traced.png\n"
                    "dump traced.txt\n"
                    "key q\n"
                    "key n\n"),
              0)
        << r.result().err;
    const Dump library = r.dump("library.txt");
    // Loading the file leaves the library contour as the work contour; source 1 is the library and
    // 2 the traced outlines. If this is wrong, the colour checks below mean nothing, hence ASSERT.
    ASSERT_EQ(library.at("contour_source"), "1");
    // Three numbers make a point, so a work_len of 24 gives 8 points, shown as seven spaces and an
    // 8.
    const std::string lib_count = std::to_string(std::stoi(library.at("work_len")) / 3);
    EXPECT_TRUE(shot_shows(r.shot("library.png"), 27, 67,
                           (std::string(8 - lib_count.size(), ' ') + lib_count).c_str(), 4, 15));
    EXPECT_TRUE(shot_shows(r.shot("library.png"), 29, 67, "       1", 4, 15));

    const Dump traced = r.dump("traced.txt");
    ASSERT_EQ(traced.at("contour_source"), "2");
    ASSERT_EQ(traced.at("traced_index"), "2");
    EXPECT_TRUE(shot_shows(r.shot("traced.png"), 29, 67, "       2", 5, 15));
}

// The coordinates beside "坐标" and the segment kind below follow the
// active point: at the start, through arrow keys, a kind set with Alt+L, a
// walk to the next point, and every step of a right-button drag.
TEST(HeadlessPanel, CoordinatesFollowTheActivePoint) {
    EditorRun r;
    // Each shot is paired with a dump of the same moment, so the panel is compared with the
    // editor's state and not with fixed texts. Dump 4 is taken with the right button still down,
    // dump 5 after its release.
    ASSERT_EQ(r.run("shot 0.png\ndump 0.txt\n"
                    "key Right\nkey Right\nkey Down\nshot 1.png\ndump 1.txt\n"
                    "key Alt+L\nkey Enter\nshot 2.png\ndump 2.txt\n"
                    "key PgDn\nshot 3.png\ndump 3.txt\n"
                    "mouse 128 316 right\nmouse 300 200 right\nshot 4.png\ndump 4.txt\n"
                    "mouse 310 420 right\nmouse 310 420 none\nshot 5.png\ndump 5.txt\n"
                    "key q\nkey n\n"),
              0)
        << r.result().err;
    // Indexed by the low two bits of a point's first number: 0 is a straight line, 3 is smooth on
    // both sides. All are eight cells wide, so a shorter name has to blank out a longer one.
    const char* const kinds[] = {"直线    ", "向前平滑", "向后平滑", "双向平滑"};
    std::vector<std::string> seen;
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const Shot shot = r.shot(std::to_string(i) + ".png");
        const Dump d = r.dump(std::to_string(i) + ".txt");
        char xy[16];
        std::snprintf(xy, sizeof xy, "%3d,%3d", std::stoi(d.at("cur_x")), std::stoi(d.at("cur_y")));
        // cur_point counts numbers, three to a point, while the "work" text has one word per
        // point. A cur_point of 3 is point 1, and the loop below reads two words to end on it.
        const int point = std::stoi(d.at("cur_point")) / 3;
        std::istringstream work(d.at("work"));
        std::string p;
        for (int k = 0; k <= point; ++k) work >> p;
        EXPECT_TRUE(shot_shows(shot, 19, 67, "坐标", 4, 7));
        EXPECT_TRUE(shot_shows(shot, 19, 72, xy, 4, 15)) << xy;
        EXPECT_TRUE(shot_shows(shot, 20, 71, kinds[std::stoi(p) & 3], 4, 15)) << p;
        seen.push_back(std::string(xy) + " " + p.substr(0, 1));
    }
    // Each step showed something new: the values are not the start's.
    EXPECT_EQ(seen, (std::vector<std::string>{" 64, 96 3", " 66, 97 3", " 66, 97 0", " 64,160 3",
                                              "150, 93 3", "155,221 3"}));
}

// Titles, items and the restore button with the left button.
TEST(HeadlessMenus, ClicksOpenMenusAndCarryOutItems) {
    EditorRun r;
    // The pointer goes to (300, 300) before the first shot because closed.png, taken with the
    // pointer there, must equal it pixel by pixel. Each press has its own release.
    ASSERT_EQ(r.run("mouse 300 300 none\n"
                    "shot start.png\n"
                    "mouse 60 8 left\n"
                    "mouse 60 8 none\n"
                    "shot file_open.png\n"
                    "mouse 300 300 left\n"
                    "mouse 300 300 none\n"
                    "shot closed.png\n"
                    "dump closed.txt\n"
                    "mouse 200 8 left\n"
                    "mouse 200 8 none\n"
                    "mouse 200 100 left\n"
                    "mouse 200 100 none\n"
                    "dump chosen.txt\n"
                    "shot chosen.png\n"
                    "mouse 560 200 left\n"
                    "shot pressed.png\n"
                    "mouse 560 200 none\n"
                    "shot released.png\n"
                    "key q\n"),
              0)
        << r.result().err;
    const Shot start = r.shot("start.png");
    const Shot open = r.shot("file_open.png");
    expect_highlight(open, MENU_FILE, 0);
    EXPECT_TRUE(shot_shows(open, 1, 2, menu_table[0].title_text, 15, 1));
    EXPECT_TRUE(r.shot("closed.png") == start) << "a click outside closes the menu";
    EXPECT_EQ(r.dump("closed.txt").at("input_focus"), "1");
    // Edit menu item 5 ("向后平滑 Alt_I") lies at y 96..111.
    const Dump chosen = r.dump("chosen.txt");
    EXPECT_EQ(chosen.at("edit_function"), "5");
    // An item chosen by mouse is remembered just as one reached by its shortcut.
    EXPECT_EQ(chosen.at("remembered"), "0 5 0 0");
    EXPECT_TRUE(shot_shows(r.shot("chosen.png"), 1, 22, "编辑(Alt_E.向后平滑)", 15, 3));
    EXPECT_TRUE(shot_shows(r.shot("chosen.png"), 21, 67, "从下一点平滑", 1, 7));
    // The restore button is drawn pressed while the button is held.
    EXPECT_TRUE(shot_shows(r.shot("pressed.png"), 13, 70, "恢复", 3, 7));
    EXPECT_TRUE(shot_shows(r.shot("released.png"), 13, 70, "恢复", 4, 8));
}

}  // namespace
