// Start-up, the main loop with its key table, and the way out through the
// save question.
#include "core/editor.h"

#include <algorithm>
#include <optional>

#include "core/command_codes.h"
#include "core/commands.h"
#include "core/glyph_view.h"
#include "core/commands/font_glyph_open.h"
#include "core/commands/ufo_glyph.h"
#include "core/library_ops.h"
#include "core/open_commands.h"
#include "core/recovery_session.h"
#include "core/unstored_edits.h"
#include "fontfile/fontfile.h"
#include "core/commands/save_command.h"
#include "render/background.h"
#include "image/picture.h"
#include "input/events.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/history.h"
#include "model/library_store.h"
#include "model/model.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "render/contour.h"
#include "render/draw_modes.h"
#include "render/raster.h"
#include "texts/texts.h"
#include "ui/dialog.h"
#include "ui/hit_test.h"
#include "ui/menu.h"
#include "ui/menu_loop.h"
#include "ui/panel.h"

namespace {

constexpr int16_t KEY_QUIT = 'q';
constexpr int16_t KEY_QUIT_UPPER = 'Q';

bool work_focus() { return interaction.input_focus == FOCUS_WORK; }

// Runs the menu and carries out the item chosen in it.
void run_menu_and_act(int16_t menu) {
    if (const std::optional<MenuChoice> choice = run_menu(menu))
        menu_action(choice->menu, choice->item);
}

// The focus moves to the menu before it runs; while it stays there, Left and Right step between
// menus instead of moving the point.
void open_menu_by_key(int16_t menu) {
    interaction.active_menu = menu;
    interaction.input_focus = FOCUS_MENU;
    run_menu_and_act(menu);
}

// Only arms the function; Enter then carries it out through on_enter. The same number k serves as
// edit menu item here and as command code there, so items 1 to 6 and the codes of the six edit
// commands must stay equal.
void choose_edit_function(int16_t k) {
    interaction.edit_function = k;
    menu_state.remembered_item[MENU_EDIT] = k;
    interaction.input_focus = FOCUS_WORK;
    menu_action(MENU_EDIT, k);
}

void on_enter() {
    if (work_focus() && interaction.edit_function >= 1 && interaction.edit_function <= 6)
        run_command(interaction.edit_function);
}

// Runs outside run_command, so it hides the pointer itself while drawing. The contour is drawn
// after the background so that it lies on top.
void toggle_background() {
    mouse_hide();
    interaction.show_background ^= 1;
    draw_background(1, 256, 256);
    if (contours.work_len > 0) draw_contour(COLOUR_TRACED, 0, contours.work_len);
    mouse_show();
}

// Changes cur_point alone: select_point_command still needs the old cur_x and cur_y to erase the
// old mark before it reads the new ones from the contour.
void select_first_point() {
    contours.cur_point = 0;
    run_command(CMD_SELECT_POINT);
}

// Page Up / Page Down: one point, or five with Shift, around the contour.
void walk_points(int16_t direction) {
    // An empty contour must leave here, because the step below divides by its length.
    if (!work_focus() || contours.work_len <= 0) return;
    const int d = shift_held() ? 15 : 3;
    const int len = contours.work_len;
    // The remainder of a negative number is negative in C++, so len is added before the second
    // remainder. With four points (len 12), Page Up from offset 0 gives -3, then 9, the last
    // point.
    contours.cur_point =
        static_cast<int16_t>(((contours.cur_point + direction * d) % len + len) % len);
    run_command(CMD_SELECT_POINT);
}

// Sets the wanted position and lets move_point_command write it into the contour; that command
// finds the old marks by the bytes still stored there. With Shift, y 5 becomes 0 and not -3, which
// would wrap to 253 in the stored byte.
void move_up() {
    if (!work_focus() || contours.cur_y <= 0) return;
    contours.cur_y = shift_held() ? std::max(contours.cur_y - 8, 0) : contours.cur_y - 1;
    run_command(CMD_MOVE_POINT);
}

void move_down() {
    if (!work_focus() || contours.cur_y > 252) return;
    // With Shift, 248 is held at 252; the plain sum 256 would wrap to 0 in the stored byte.
    contours.cur_y = shift_held() ? std::min(contours.cur_y + 8, 252) : contours.cur_y + 1;
    run_command(CMD_MOVE_POINT);
}

void move_left_or_previous_menu() {
    if (work_focus() && contours.cur_x > 0) {
        contours.cur_x = shift_held() ? std::max(contours.cur_x - 8, 0) : contours.cur_x - 1;
        run_command(CMD_MOVE_POINT);
    } else if (interaction.input_focus == FOCUS_MENU) {
        // With four menus, adding 3 is one step back without going negative: 0 becomes 3, and 2
        // becomes 1.
        interaction.active_menu = static_cast<int16_t>((interaction.active_menu + 3) % MENU_COUNT);
        run_menu_and_act(interaction.active_menu);
    }
}

void move_right_or_next_menu() {
    if (work_focus() && contours.cur_x <= 252) {
        contours.cur_x = shift_held() ? std::min(contours.cur_x + 8, 252) : contours.cur_x + 1;
        run_command(CMD_MOVE_POINT);
    } else if (interaction.input_focus == FOCUS_MENU) {
        interaction.active_menu = static_cast<int16_t>((interaction.active_menu + 1) % MENU_COUNT);
        run_menu_and_act(interaction.active_menu);
    }
}

// Alt+I: backward smoothing, or with Shift the big step down.
void on_alt_i() {
    if (!shift_held()) {
        choose_edit_function(CMD_SET_SMOOTH_BACKWARD);
        return;
    }
    // Unlike the arrow keys, this step takes the focus back to the work area itself, so it does
    // not depend on where the focus was.
    interaction.input_focus = FOCUS_WORK;
    if (contours.cur_y <= 252) {
        contours.cur_y = std::min(contours.cur_y + 8, 252);
        run_command(CMD_MOVE_POINT);
    }
}

// The screen drawn from the model once the event's commands are done, and
// what they changed taken into the undo history.
void after_each_event() {
    refresh_glyph_view();
    history_commit();
}

// Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z go the other way.
constexpr int16_t KEY_CTRL_Z = 0x1A;  // the characters the BIOS gives them
constexpr int16_t KEY_CTRL_Y = 0x19;

void step_history(bool forward) {
    if (!work_focus()) return;
    if (forward ? history_redo() : history_undo()) redraw_from_model();
}

// The action is a plain function pointer, so a lambda in the table cannot capture anything.
struct KeyAction {
    int16_t key;
    void (*action)();
};

const KeyAction key_table[] = {
    {KEY_ENTER, on_enter},
    {'+', [] { run_command(CMD_NEXT_CONTOUR); }},
    {'=', [] { run_command(CMD_NEXT_CONTOUR); }},
    {'-', [] { run_command(CMD_PREVIOUS_CONTOUR); }},
    {'A', [] { run_command(CMD_ADD_CONTOUR); }},
    {'a', [] { run_command(CMD_ADD_CONTOUR); }},
    {'D', [] { run_command(CMD_DELETE_CONTOUR); }},
    {'d', [] { run_command(CMD_DELETE_CONTOUR); }},
    {'N', [] { run_command(CMD_ADD_GLYPH_CONTOUR); }},
    {'n', [] { run_command(CMD_ADD_GLYPH_CONTOUR); }},
    {'X', [] { run_command(CMD_DELETE_GLYPH_CONTOUR); }},
    {'x', [] { run_command(CMD_DELETE_GLYPH_CONTOUR); }},
    {'M', toggle_background},
    {'m', toggle_background},
    {'S', [] { run_command(CMD_STORE_CONTOUR); }},
    {'s', [] { run_command(CMD_STORE_CONTOUR); }},
    {KEY_ALT_R, [] { run_command(CMD_RESTORE); }},
    {KEY_CTRL_Z, [] { step_history(shift_held()); }},
    {KEY_CTRL_Y, [] { step_history(true); }},
    {KEY_ALT_F, [] { open_menu_by_key(MENU_FILE); }},
    {KEY_ALT_E, [] { open_menu_by_key(MENU_EDIT); }},
    {KEY_ALT_O, [] { open_menu_by_key(MENU_CONTOURS); }},
    {KEY_ALT_H, [] { open_menu_by_key(MENU_HELP); }},
    {KEY_INSERT, [] { choose_edit_function(CMD_ADD_POINT); }},
    {KEY_DELETE, [] { choose_edit_function(CMD_DELETE_POINT); }},
    {KEY_ALT_L, [] { choose_edit_function(CMD_SET_LINE); }},
    {KEY_ALT_S, [] { choose_edit_function(CMD_SET_SMOOTH_FORWARD); }},
    {KEY_ALT_I, on_alt_i},
    {KEY_ALT_A, [] { choose_edit_function(CMD_SET_SMOOTH_BOTH); }},
    {KEY_HOME, select_first_point},
    {KEY_END, select_first_point},
    {KEY_PGUP, [] { walk_points(-1); }},
    {KEY_PGDN, [] { walk_points(1); }},
    {KEY_UP, move_up},
    {KEY_DOWN, move_down},
    {KEY_LEFT, move_left_or_previous_menu},
    {KEY_RIGHT, move_right_or_next_menu},
};

void act_on_key(int16_t key) {
    for (const KeyAction& entry : key_table) {
        if (entry.key == key) {
            entry.action();
            return;
        }
    }
}

}  // namespace

const EventHooks& editor_event_hooks() {
    static const EventHooks hooks{
        .draw_restore_button = draw_restore_button,
        .point_chosen = [] { run_command(CMD_SELECT_POINT); },
        .point_dragged =
            [] {
                run_command(CMD_MOVE_POINT);
                update_coordinates();
            },
        .points_deleted = update_status,  // the side panel's point count
        .hit_test = hit_test,
        .menu_title_key = menu_title_key,
    };
    return hooks;
}

bool exit_question() {
    for (;;) {
        uint8_t answer = 0;
        mouse_hide();
        ask_yes_no(texts::ASK_SAVE_CHANGES, answer, 23, 17);
        mouse_show();
        if (answer == 'n' || answer == 'N') return true;
        // Esc and whatever else is neither yes nor no goes back to editing.
        if (answer != 'y' && answer != 'Y') return false;
        // Unstored edits go into the library first, as "s" would put them;
        // a refused store has shown its message and the question comes again.
        if (!store_unstored_edits()) continue;
        // The save draws its questions and messages like any command: with
        // the pointer hidden, so that its boxes give it back shown.
        mouse_hide();
        const int16_t saved = save_to_font_file();
        mouse_show();
        return saved != 0;
    }
}

void init_screen() {
    gfx::set_video_mode(18);
    mouse_start();
    draw_menu_bar();
    // The menu bar is drawn before the origin moves down 40 rows. From here on y 0 is screen row
    // 40, so the bottom row of the work area is 439, screen row 479.
    gfx::set_origin(0, 40);
    gfx::set_viewport(0, 40, 639, 479);
    gfx::set_text_wrap(false);
    interaction.key_pending = 0;
    interaction.input_focus = FOCUS_WORK;
    interaction.edit_function = 0;
    library.traced_index = 0;
    library.lib_index = 1;
}

int16_t main_loop() {
    set_event_hooks(editor_event_hooks());
    history_reset();
    draw_cursor_mark(contours.cur_x, contours.cur_y, COLOUR_CURSOR);
    update_coordinates();
    mouse_show();
    for (;;) {
        interaction.last_key = 0;
        while (interaction.last_key != KEY_QUIT && interaction.last_key != KEY_QUIT_UPPER) {
            if (interaction.key_pending) {
                interaction.key_pending = 0;
            } else {
                if (!interaction.active_menu) recovery_tell_trouble();
                // A quit signal whose key a dialog read is taken as Alt+F4 now.
                interaction.last_key =
                    quit_request_waiting() ? KEY_ALT_F4 : get_event(interaction.active_menu);
            }
            act_on_key(interaction.last_key);
            update_coordinates();
            after_each_event();
            if (interaction.last_key == KEY_ALT_F4) break;
        }
        quit_request_taken();
        if (!edits_to_save() || exit_question()) return 1;
        // Esc, or a save that did not happen: back to editing.
    }
}

void run_editor() {
    init_screen();
    library.lib_count = 1;
    library.traced_count = 0;
    library.traced_index = 0;
    library.lib_index = 1;
    store_contour();
    library.contour_source = SRC_LIBRARY;

    gfx::set_colour(0);
    gfx::rectangle(gfx::RECT_FILL, 0, 0, 511, 511);
    gfx::set_colour(7);
    gfx::rectangle(gfx::RECT_BORDER, 0, 0, 511, 439);
    gfx::rectangle(gfx::RECT_BORDER, 512, 0, 639, 127);
    render_state.pen_colour = -1;

    enter_contour();
    draw_library_thumbnails(1);
    library.lib_modified = 0;
    // A recovery file of a run that did not end normally is offered first,
    // before any question of the start-up file's open.
    recovery_offer_at_start();
    // A file named on the launcher's command line opens now, as its open
    // command would open it.
    switch (startup_file_kind()) {
        case StartupFile::Image:
            open_image_command();
            break;
        case StartupFile::Matrix:
            open_matrix_command();
            break;
        case StartupFile::None:
            break;
    }
    if (startup_font_glyph_pending()) open_font_glyph_command();
    if (startup_ufo_glyph_pending()) open_ufo_glyph_command();
    main_loop();
    gfx::set_video_mode(3);
}
