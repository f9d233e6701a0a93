/*
 * Drives run_menu() with queued keys and button states and checks the choice it returns, the
 * interaction and menu_state values and the screen. The fixture's run() sets the state the loop
 * expects, calls it, and carries out a returned choice with menu_action(). A check queued with a
 * key runs before that key takes effect, so it sees the result of the keys queued ahead of it.
 */
#include "input/events.h"
#include "input/key_codes.h"
#include "texts/texts.h"
#include "ui/menu_loop.h"

#include <optional>

#include "core/commands.h"
#include "core/editor.h"
#include "ui/menu.h"
#include "ui_fixture.h"

namespace {

using namespace ui_test;

// The menu loop in-process, as the main loop calls it: the menu bar drawn,
// the work origin in force, the event hooks installed, active_menu and
// FOCUS_MENU set.
class MenuLoopTest : public UiTest {
  protected:
    std::vector<uint8_t> before;
    void SetUp() override {
        UiTest::SetUp();
        set_event_hooks(editor_event_hooks());
        fill_pattern();
        draw_menu_bar();
        use_work_origin();
        // Taken after the bar is drawn, because a closed menu must give back the bar as well as
        // the pattern under the box.
        before = snapshot();
    }
    // The menu's choice, carried out afterwards as the main loop does.
    std::optional<MenuChoice> run(int16_t menu) {
        interaction.active_menu = menu;
        interaction.input_focus = FOCUS_MENU;
        const std::optional<MenuChoice> choice = run_menu(menu);
        // A key left in the queue would be read by the next run of the same test and shift all its
        // checks.
        EXPECT_TRUE(host.steps.empty()) << "keys left unread";
        EXPECT_FALSE(menu_is_open());
        // Esc and the switch keys return no choice, so nothing is carried out for them.
        if (choice) menu_action(choice->menu, choice->item);
        return choice;
    }
    // The colour at the right end of an item's highlight box (never under text).
    static int item_colour(int16_t menu, int16_t item) {
        const MenuRect r = menu_item_box(menu, item);
        return gfx::physical_pixel(r.x2, r.y1);
    }
    // Returns the check instead of making it, since it has to run later, inside run_menu(). It
    // captures by value because the arguments are gone by then.
    static std::function<void()> highlighted(int16_t menu, int16_t item) {
        return [menu, item] {
            for (int16_t i = 0; i < menu_table[menu].item_count; ++i)
                EXPECT_EQ(item_colour(menu, i), i == item ? 1 : 3) << "item " << i;
        };
    }
};

TEST_F(MenuLoopTest, EscClosesEveryMenuAndRestoresTheScreen) {
    for (int16_t m = 0; m < MENU_COUNT; ++m) {
        SCOPED_TRACE(m);
        host.key(KEY_DOWN);
        // Down has moved the highlight to item 1 by now, so the 0 expected below shows that Esc
        // dropped it.
        host.key(ESC, highlighted(m, 1));
        EXPECT_FALSE(run(m));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(interaction.input_focus, FOCUS_WORK);
        EXPECT_EQ(interaction.key_pending, 0);
        EXPECT_EQ(menu_state.remembered_item[m], 0) << "Esc must not store the highlight";
    }
}

TEST_F(MenuLoopTest, UpAndDownWrapAround) {
    // The checks trail the keys by one: Up from 0 gives 7, Down gives 0, Up gives 7 again, and the
    // last Up gives 6, seen by Esc.
    host.key(KEY_UP, highlighted(MENU_CONTOURS, 0));
    host.key(KEY_DOWN, highlighted(MENU_CONTOURS, 7));
    host.key(KEY_UP, highlighted(MENU_CONTOURS, 0));
    host.key(KEY_UP, highlighted(MENU_CONTOURS, 7));
    host.key(ESC, highlighted(MENU_CONTOURS, 6));
    run(MENU_CONTOURS);
}

TEST_F(MenuLoopTest, OpensOnTheRememberedItem) {
    menu_state.remembered_item[MENU_CONTOURS] = 5;
    host.key(ESC, highlighted(MENU_CONTOURS, 5));
    run(MENU_CONTOURS);
    EXPECT_EQ(menu_state.remembered_item[MENU_CONTOURS], 5);
}

TEST_F(MenuLoopTest, SwitchKeysHandTheKeyBackAndStoreTheHighlight) {
    const int16_t keys[] = {KEY_LEFT, KEY_RIGHT, KEY_ALT_F, KEY_ALT_E, KEY_ALT_O, KEY_ALT_H};
    for (int16_t key : keys) {
        SCOPED_TRACE(key);
        // The round before stored 2 here; without the reset the menu would open there and the two
        // Downs would end on item 4.
        menu_state.remembered_item[MENU_EDIT] = 0;
        host.key(KEY_DOWN);
        host.key(KEY_DOWN);
        host.key(uint16_t(key));
        EXPECT_FALSE(run(MENU_EDIT));
        // The key stays pending and the focus stays on the menu, so the caller can read the key
        // again and open the next menu with it.
        EXPECT_EQ(interaction.key_pending, 1);
        EXPECT_EQ(interaction.last_key, key);
        EXPECT_EQ(interaction.input_focus, FOCUS_MENU);
        EXPECT_EQ(menu_state.remembered_item[MENU_EDIT], 2);
        // The highlight is remembered but not carried out: no edit function is set.
        EXPECT_EQ(interaction.edit_function, 0);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(MenuLoopTest, OtherKeysDoNothing) {
    const uint16_t keys[] = {key_of('d'), key_of('s'), key_of('a'), key_of('m'),
                             KEY_ALT_F4,  KEY_ALT_R,   0x4900};
    // Each check covers the keys before it, so the one on Esc is needed for the last key of the
    // list.
    for (uint16_t k : keys) host.key(k, highlighted(MENU_FILE, 0));
    host.key(ESC, highlighted(MENU_FILE, 0));
    run(MENU_FILE);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MenuLoopTest, EnterCarriesOutTheHighlightedItem) {
    // Up from item 0 wraps to item 6, the last of the edit menu.
    host.key(KEY_UP);
    host.key(ENTER, highlighted(MENU_EDIT, 6));
    const std::optional<MenuChoice> choice = run(MENU_EDIT);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->menu, MENU_EDIT);
    EXPECT_EQ(choice->item, 6);
    EXPECT_EQ(interaction.edit_function, 6);
    EXPECT_EQ(menu_state.edit_title_variant, 6);
    EXPECT_EQ(menu_state.remembered_item[MENU_EDIT], 6);
    EXPECT_EQ(interaction.input_focus, FOCUS_WORK);
    // The title shows the chosen function; the rest of the bar is as before.
    EXPECT_TRUE(shows_text(1, 22, texts::EDIT_MENU_TITLE_VARIANTS[6], 15, 3));
    const auto after = snapshot();
    const MenuRect title = menu_title_box(MENU_EDIT);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 640; ++x) {
            // Leaves out only the columns of the edit title, whose text has changed; all the rest
            // of the bar's 16 pixel rows must match.
            if (x < title.x1 || x > title.x2) {
                ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
            }
        }
}

// A shortcut carries out the item of the menu that lists it.
TEST_F(MenuLoopTest, ShortcutsActOnTheirOwnMenu) {
    struct Case {
        int16_t open;
        uint16_t key;
        int16_t menu, item;
    } cases[] = {
        {MENU_FILE, KEY_ALT_L, MENU_EDIT, 3},     {MENU_FILE, KEY_INSERT, MENU_EDIT, 1},
        {MENU_HELP, KEY_DELETE, MENU_EDIT, 2},    {MENU_CONTOURS, KEY_ALT_S, MENU_EDIT, 4},
        {MENU_CONTOURS, KEY_ALT_I, MENU_EDIT, 5}, {MENU_EDIT, KEY_ALT_A, MENU_EDIT, 6},
        {MENU_EDIT, '+', MENU_CONTOURS, 0},       {MENU_FILE, '=', MENU_CONTOURS, 0},
        {MENU_HELP, '-', MENU_CONTOURS, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        reset_model();
        interaction.mouse_present = 0;
        // 7 is not the item of any case, so the check below passes only if the shortcut wrote its
        // own item.
        menu_state.remembered_item[c.menu] = 7;
        // Codes below 0x100 are plain characters and go through key_of(); the others are complete
        // key codes already.
        host.key(c.key < 0x100 ? key_of(char(c.key)) : c.key);
        const std::optional<MenuChoice> choice = run(c.open);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->menu, c.menu);
        EXPECT_EQ(choice->item, c.item);
        // The active menu changes from the open one to the one that lists the shortcut: Alt+L in
        // the file menu ends with the edit menu active.
        EXPECT_EQ(interaction.active_menu, c.menu);
        EXPECT_EQ(menu_state.menu_cur_item, c.item);
        EXPECT_EQ(menu_state.remembered_item[c.menu], c.item);
        EXPECT_EQ(interaction.input_focus, FOCUS_WORK);
        if (c.menu == MENU_EDIT) {
            EXPECT_EQ(interaction.edit_function, c.item);
            EXPECT_EQ(menu_state.edit_title_variant, c.item);
        }
    }
}

// Clicks, with a pointer device: where the left button goes down counts.
TEST_F(MenuLoopTest, ClicksOnItemsAndElsewhere) {
    interaction.mouse_present = 1;
    const MenuRect item4 = menu_item_box(MENU_EDIT, 4);
    mouse_device().x = item4.x1 + 20;
    mouse_device().y = item4.y1 + 5;
    // Button up, pressed, still held, released: one click, although the press is read twice.
    host.buttons = {0, 1, 1, 0};
    run(MENU_EDIT);
    EXPECT_EQ(interaction.edit_function, 4);
    EXPECT_EQ(menu_state.remembered_item[MENU_EDIT], 4);
    EXPECT_EQ(interaction.input_focus, FOCUS_WORK);

    // On another menu's title: the open menu only closes.
    const auto shown = snapshot();
    // (400, 8) lies in the contour title, which covers x 364 to 492.
    mouse_device().x = 400;
    mouse_device().y = 8;
    host.buttons = {1, 0};
    EXPECT_FALSE(run(MENU_HELP));
    // The click outside is turned into Esc, with no key left pending, so the contour menu does not
    // open in its place.
    EXPECT_EQ(interaction.last_key, KEY_ESC);
    EXPECT_EQ(interaction.input_focus, FOCUS_WORK);
    EXPECT_EQ(interaction.key_pending, 0);
    EXPECT_EQ(snapshot(), shown);
}

}  // namespace
