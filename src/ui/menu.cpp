/*
 * Draws the menu bar and the pull-down menus and works out their pixel rectangles, all from
 * menu_table. open_menu saves the screen under the title and the drop-down before it draws over
 * them, and close_menu puts both back. The two saved rectangles are the shared state and hold one
 * open menu at a time, so close_menu has to run before the next open_menu; otherwise the first
 * buffers are lost. The drawing calls ignore a menu, item or state that is out of range.
 */
#include "ui/menu.h"

#include <cstddef>
#include <iterator>

#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/farmem.h"
#include "platform/surface.h"
#include "texts/texts.h"
#include "ui/dialog.h"
#include "ui/text.h"

namespace {

// Box (and text background) and text foreground of the normal and the
// highlighted state of a title or an item.
struct MenuColours {
    int16_t background, foreground;
};
// Indexed by the state argument of the drawing calls: 0 normal, 1 highlighted. The background
// alone changes between them.
constexpr MenuColours menu_colours[2] = {{3, 15}, {1, 15}};

constexpr int16_t MENU_BAR_COLOUR = 3;
constexpr int16_t DROP_FRAME_COLOUR = 4;

// The open menu's saved screen: title and drop-down, origin and buffer.
struct SavedRect {
    // A buffer that is not null means this rectangle is saved and owned here; menu_is_open and
    // restore_rect go by that.
    int16_t x = 0, y = 0;
    uint8_t* buffer = nullptr;
};
SavedRect saved_title;
SavedRect saved_drop;

// Copies the rectangle save into a buffer measured for sized, which must be at least as large as
// save.
void save_rect(SavedRect& saved, const MenuRect& save, const MenuRect& sized) {
    saved.buffer = far_alloc(gfx::image_size(sized.x1, sized.y1, sized.x2, sized.y2));
    // stop_out_of_memory does not return, so the code below has a buffer.
    if (saved.buffer == nullptr) stop_out_of_memory();
    saved.x = save.x1;
    saved.y = save.y1;
    // With the pointer hidden, its picture does not get into the saved pixels and come back when
    // the menu closes.
    mouse_hide();
    gfx::get_image(save.x1, save.y1, save.x2, save.y2, saved.buffer);
    mouse_show();
}

void restore_rect(SavedRect& saved) {
    if (saved.buffer == nullptr) return;
    gfx::put_image(saved.x, saved.y, saved.buffer, 3);
    far_free(saved.buffer);
    // Null marks the rectangle as given back: a second call returns at once, and the buffer is not
    // freed twice.
    saved.buffer = nullptr;
}

bool valid_menu(int16_t menu) { return menu >= 0 && menu < MENU_COUNT; }

}  // namespace

// A menu has as many items as its text list.
template <size_t N>
constexpr int16_t item_count(const char* const (&)[N]) {
    return int16_t(N);
}

// Rows stand in the order of the MENU_ constants. Columns and rows are text cells of 8 x 16 pixels
// counted from 1, so title_col 2 puts the text at pixel 8.
const MenuEntry menu_table[MENU_COUNT] = {
    {texts::FILE_MENU_TITLE, 2, 1, 15, 2, 2, 17, item_count(texts::FILE_MENU_ITEMS), KEY_ALT_F,
     texts::FILE_MENU_ITEMS},
    {texts::EDIT_MENU_TITLE, 22, 1, 20, 22, 2, 17, item_count(texts::EDIT_MENU_ITEMS), KEY_ALT_E,
     texts::EDIT_MENU_ITEMS},
    {texts::CONTOUR_MENU_TITLE, 47, 1, 15, 47, 2, 24, item_count(texts::CONTOUR_MENU_ITEMS),
     KEY_ALT_O, texts::CONTOUR_MENU_ITEMS},
    {texts::HELP_MENU_TITLE, 67, 1, 11, 67, 2, 12, item_count(texts::HELP_MENU_ITEMS), KEY_ALT_H,
     texts::HELP_MENU_ITEMS},
};
// The edit menu's title names the chosen edit function: one variant per item.
static_assert(std::size(texts::EDIT_MENU_TITLE_VARIANTS) == std::size(texts::EDIT_MENU_ITEMS));
// The model remembers an item per menu.
static_assert(std::size(MenuState{}.remembered_item) == MENU_COUNT);

const char* menu_title(int16_t menu) {
    const int16_t variant = menu_state.edit_title_variant;
    // A variant outside the list falls back to the start-up title in the table.
    if (menu == MENU_EDIT && variant >= 0 && variant < item_count(texts::EDIT_MENU_TITLE_VARIANTS))
        return texts::EDIT_MENU_TITLE_VARIANTS[variant];
    return menu_table[menu].title_text;
}

// The title's cells with 4 pixels more on each side. The edit menu, column 22 and width 20, gives
// x 164 to 332 and y 0 to 15.
MenuRect menu_title_box(int16_t menu) {
    const MenuEntry& e = menu_table[menu];
    const int tc = e.title_col - 1, tr = e.title_row - 1;
    return {int16_t(tc * 8 - 4), int16_t(tr * 16), int16_t((tc + e.title_width) * 8 + 4),
            int16_t(tr * 16 + 15)};
}

MenuRect menu_title_save_rect(int16_t menu) {
    MenuRect r = menu_title_box(menu);
    r.x2 = int16_t(r.x2 + 3);
    return r;
}

// Wider than the saved rectangle by 5 pixels. For the file menu the box ends at x 132, the saved
// part at 135 and the buffer's size is taken to 140.
MenuRect menu_title_buffer_rect(int16_t menu) {
    MenuRect r = menu_title_box(menu);
    r.x2 = int16_t(r.x2 + 8);
    return r;
}

// The box goes 4 pixels beyond the items at the left, right and bottom, which leaves room for the
// frame lines. The help menu, column 67 and width 12, spans x 524 to 628.
MenuRect menu_drop_box(int16_t menu) {
    const MenuEntry& e = menu_table[menu];
    const int dc = e.drop_col - 1, dr = e.drop_row - 1, n = e.item_count;
    return {int16_t(dc * 8 - 4), int16_t(dr * 16), int16_t((dc + e.drop_width) * 8 + 4),
            int16_t((dr + n) * 16 + 4)};
}

MenuRect menu_drop_save_rect(int16_t menu) {
    MenuRect r = menu_drop_box(menu);
    r.x2 = int16_t(r.x2 + 8);
    r.y2 = int16_t(r.y2 + 16);
    return r;
}

// Stays inside the frame lines of the drop-down, so redrawing an item in either state leaves the
// frame whole.
MenuRect menu_item_box(int16_t menu, int16_t item) {
    const MenuEntry& e = menu_table[menu];
    const int dc = e.drop_col - 1, dr = e.drop_row - 1;
    return {int16_t(dc * 8), int16_t((dr + item) * 16), int16_t((dc + e.drop_width) * 8),
            int16_t((dr + item) * 16 + 15)};
}

bool menu_is_open() { return saved_drop.buffer != nullptr || saved_title.buffer != nullptr; }

void draw_menu_bar() {
    // Menu rectangles are physical pixels, so the viewport must be the whole screen. It is still
    // so on return.
    gfx::set_viewport(0, 0, 639, 479);
    draw_shape(SHAPE_BOX, MENU_BAR_COLOUR, 0, 0, 639, 15);
    for (int16_t m = 0; m < MENU_COUNT; ++m) draw_menu_title(m, 0);
}

void draw_menu_title(int16_t menu, int16_t state) {
    if (!valid_menu(menu) || state < 0 || state > 1) return;
    const MenuColours c = menu_colours[state];
    const MenuRect box = menu_title_box(menu);
    const MenuEntry& e = menu_table[menu];
    draw_shape(SHAPE_BOX, c.background, box.x1, box.y1, box.x2, box.y2);
    // The text comes from menu_title, not from the table, so the edit menu shows its current
    // variant.
    put_text(menu_title(menu), e.title_col, e.title_row, c.background, c.foreground);
}

void draw_menu_item(int16_t item, int16_t state, int16_t menu) {
    if (!valid_menu(menu) || state < 0 || state > 1) return;
    const MenuEntry& e = menu_table[menu];
    if (item < 0 || item >= e.item_count) return;
    const MenuColours c = menu_colours[state];
    const MenuRect box = menu_item_box(menu, item);
    draw_shape(SHAPE_BOX, c.background, box.x1, box.y1, box.x2, box.y2);
    put_text(e.item_texts[item], e.drop_col, int16_t(e.drop_row + item), c.background,
             c.foreground);
}

void open_menu(int16_t menu) {
    if (!valid_menu(menu)) return;
    // Each part is saved before it is drawn on. The title must not be highlighted first, or
    // closing would bring back the highlighted title.
    save_rect(saved_title, menu_title_save_rect(menu), menu_title_buffer_rect(menu));
    draw_menu_title(menu, 1);

    const MenuRect drop_save = menu_drop_save_rect(menu);
    save_rect(saved_drop, drop_save, drop_save);

    const MenuRect box = menu_drop_box(menu);
    draw_shape(SHAPE_BOX, MENU_BAR_COLOUR, box.x1, box.y1, box.x2, box.y2);
    const int16_t left = int16_t(box.x1 + 1), right = int16_t(box.x2 - 1),
                  bottom = int16_t(box.y2 - 1);
    // Bottom, left and right lines, one pixel inside the box. The top has none, so the drop-down
    // joins the menu bar.
    draw_shape(SHAPE_LINE, DROP_FRAME_COLOUR, left, bottom, right, bottom);
    draw_shape(SHAPE_LINE, DROP_FRAME_COLOUR, left, box.y1, left, bottom);
    draw_shape(SHAPE_LINE, DROP_FRAME_COLOUR, right, box.y1, right, bottom);

    for (int16_t i = 0; i < menu_table[menu].item_count; ++i) draw_menu_item(i, 0, menu);
}

void close_menu() {
    restore_rect(saved_drop);
    restore_rect(saved_title);
}
