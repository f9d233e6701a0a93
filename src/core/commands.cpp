// The edit command dispatcher: one frame (precondition, undo copy, pointer
// hidden around the body) and a table from command code to body; and the
// menu actions, which turn a chosen menu item into a command.
#include "core/commands.h"

#include "core/command_codes.h"
#include "core/contour_commands.h"
#include "core/open_commands.h"
#include "core/point_edits.h"
#include "core/commands/fit_command.h"
#include "core/commands/save_command.h"
#include "core/commands/ufo_glyph.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/surface.h"
#include "texts/texts.h"
#include "ui/dialog.h"
#include "core/commands/help_command.h"
#include "ui/menu.h"
#include "ui/panel.h"

namespace {

enum class Guard {
    None,             // always runs
    NonEmpty,         // nothing at all on an empty work contour
    NonEmptyUndo,     // as NonEmpty, then the undo copy is taken
    NonEmptyUndoRoom  // as NonEmptyUndo, and one more point must fit
};

struct CommandEntry {
    int16_t code;
    Guard guard;
    void (*body)();
};

void set_line() { set_kind_command(SEG_LINE); }
void set_smooth_forward() { set_kind_command(SEG_SMOOTH_FORWARD); }
void set_smooth_backward() { set_kind_command(SEG_SMOOTH_BACKWARD); }
void set_smooth_both() { set_kind_command(SEG_SMOOTH_BOTH); }
void save_font() { save_to_font_file(); }

constexpr CommandEntry command_table[] = {
    {CMD_ADD_POINT, Guard::NonEmptyUndoRoom, add_point_command},
    {CMD_DELETE_POINT, Guard::NonEmptyUndo, delete_point_command},
    {CMD_SET_LINE, Guard::NonEmptyUndo, set_line},
    {CMD_SET_SMOOTH_FORWARD, Guard::NonEmptyUndo, set_smooth_forward},
    {CMD_SET_SMOOTH_BACKWARD, Guard::NonEmptyUndo, set_smooth_backward},
    {CMD_SET_SMOOTH_BOTH, Guard::NonEmptyUndo, set_smooth_both},
    {CMD_KEY_HELP, Guard::None, key_help_command},
    {CMD_MOUSE_HELP, Guard::None, mouse_help_command},
    {CMD_MOVE_POINT, Guard::NonEmptyUndo, move_point_command},
    {CMD_SELECT_POINT, Guard::NonEmpty, select_point_command},
    {CMD_RESTORE, Guard::NonEmpty, restore_command},
    {CMD_FIT_CONTOUR, Guard::NonEmptyUndo, fit_contour_command},
    {CMD_NEXT_CONTOUR, Guard::None, next_contour_command},
    {CMD_PREVIOUS_CONTOUR, Guard::None, previous_contour_command},
    {CMD_OPEN_IMAGE, Guard::None, open_image_command},
    {CMD_OPEN_MATRIX, Guard::None, open_matrix_command},
    {CMD_OPEN_FONT_GLYPH, Guard::None, open_font_glyph_command},
    {CMD_OPEN_COMPOSED, Guard::None, open_composed_command},
    {CMD_STORE_CONTOUR, Guard::None, store_contour_command},
    {CMD_DELETE_CONTOUR, Guard::None, delete_contour_command},
    {CMD_SAVE_FONT, Guard::None, save_font},
    {CMD_ADD_CONTOUR, Guard::None, add_contour_command},
    {CMD_ADD_GLYPH_CONTOUR, Guard::None, add_glyph_contour_command},
    {CMD_DELETE_GLYPH_CONTOUR, Guard::None, delete_glyph_contour_command},
    {CMD_SAVE_UFO_GLYPH, Guard::None, save_ufo_glyph_command},
    {CMD_OPEN_UFO_GLYPH, Guard::None, open_ufo_glyph_command},
};

const CommandEntry* find_command(int16_t code) {
    for (const CommandEntry& entry : command_table)
        if (entry.code == code) return &entry;
    return nullptr;
}

// Hides the pointer for as long as it lives, so every way out shows it again.
class PointerHidden {
  public:
    PointerHidden() { mouse_hide(); }
    ~PointerHidden() { mouse_show(); }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;
};

void set_edit_function(int16_t k) {
    gfx::set_viewport(0, 0, 639, 479);
    interaction.edit_function = k;
    menu_state.edit_title_variant = k;
    draw_menu_title(MENU_EDIT, 0);
    gfx::set_viewport(0, 40, 639, 479);
    // Item 0 restores at once and leaves no edit function chosen.
    if (k == 0) run_command(CMD_RESTORE);
    update_status();
}

struct MenuCommand {
    int16_t menu, item;
    int16_t code;
    bool walk_traced;  // the next/previous command walks the traced set
};

constexpr MenuCommand menu_commands[] = {
    {MENU_FILE, 0, CMD_OPEN_IMAGE, false},
    {MENU_FILE, 1, CMD_OPEN_MATRIX, false},
    {MENU_FILE, 2, CMD_SAVE_FONT, false},
    {MENU_FILE, 3, CMD_SAVE_UFO_GLYPH, false},
    {MENU_FILE, 4, CMD_OPEN_UFO_GLYPH, false},
    {MENU_FILE, 5, CMD_OPEN_FONT_GLYPH, false},
    {MENU_FILE, 6, CMD_OPEN_COMPOSED, false},
    {MENU_CONTOURS, 0, CMD_NEXT_CONTOUR, false},
    {MENU_CONTOURS, 1, CMD_PREVIOUS_CONTOUR, false},
    {MENU_CONTOURS, 2, CMD_NEXT_CONTOUR, true},
    {MENU_CONTOURS, 3, CMD_PREVIOUS_CONTOUR, true},
    {MENU_CONTOURS, 4, CMD_DELETE_CONTOUR, false},
    {MENU_CONTOURS, 5, CMD_STORE_CONTOUR, false},
    {MENU_CONTOURS, 6, CMD_ADD_CONTOUR, false},
    {MENU_CONTOURS, 7, CMD_FIT_CONTOUR, false},
    {MENU_HELP, 0, CMD_KEY_HELP, false},
    {MENU_HELP, 1, CMD_MOUSE_HELP, false},
};

}  // namespace

void run_command(int16_t code) {
    const CommandEntry* entry = find_command(code);
    if (entry != nullptr && entry->guard != Guard::None) {
        if (contours.work_len <= 0) return;
        if (entry->guard == Guard::NonEmptyUndoRoom && !work_contour_has_room()) {
            // The contour buffer is full: refused before anything changes.
            PointerHidden hidden;
            error_box(texts::CONTOUR_TOO_LONG);
            return;
        }
        if (entry->guard != Guard::NonEmpty) take_undo_copy();
    }
    PointerHidden hidden;
    if (entry != nullptr) entry->body();
}

void menu_action(int16_t menu, int16_t item) {
    if (menu == MENU_EDIT) {
        if (item >= 0 && item < menu_table[MENU_EDIT].item_count) set_edit_function(item);
        return;
    }
    // Exit is the file menu's last item.
    if (menu == MENU_FILE && item == menu_table[MENU_FILE].item_count - 1) {
        interaction.last_key = KEY_ALT_F4;  // the main loop ends and asks
        return;
    }
    for (const MenuCommand& mc : menu_commands) {
        if (mc.menu != menu || mc.item != item) continue;
        if (mc.walk_traced) interaction.restore_pending = 1;
        run_command(mc.code);
        return;
    }
}
