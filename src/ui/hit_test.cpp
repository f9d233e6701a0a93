// Where a click landed: fixed rectangles for the restore button and the work
// area, the menu table's geometry for the titles and the items. All read the
// position of the latest pointer read.
#include "ui/hit_test.h"
#include "input/mouse.h"
#include "ui/menu.h"

namespace {

int16_t pointer_x() { return static_cast<int16_t>(mouse_regs.cx); }
int16_t pointer_y() { return static_cast<int16_t>(mouse_regs.dx); }

}  // namespace

bool hit_restore_button() {
    const int16_t x = pointer_x();
    const int16_t vy = static_cast<int16_t>(pointer_y() - 40);
    return 526 < x && x < 616 && 146 < vy && vy < 176;
}

bool hit_work_area() {
    const int16_t x = pointer_x();
    const int16_t vy = static_cast<int16_t>(pointer_y() - 40);
    return 0 < x && x < 512 && 0 < vy && vy < 439;
}

int16_t hit_menu_title() {
    const int16_t x = pointer_x();
    const int16_t y = pointer_y();
    for (int16_t t = 0; t < MENU_COUNT; ++t) {
        const MenuEntry& m = menu_table[t];
        if (m.title_col * 8 - 8 <= x && x <= (m.title_col + m.title_width) * 8 &&
            m.title_row * 16 - 16 <= y && y <= m.title_row * 16)
            return t;
    }
    return -1;
}

int16_t hit_menu_item(int16_t menu) {
    if (menu < 0 || menu >= MENU_COUNT) return -1;
    const int16_t x = pointer_x();
    const int16_t y = pointer_y();
    const MenuEntry& m = menu_table[menu];
    if (x < m.drop_col * 8 - 8 || x > (m.drop_col + m.drop_width) * 8) return -1;
    // Neighbouring items share a boundary row; the upper one wins it.
    for (int16_t i = 0; i < m.item_count; ++i) {
        if ((m.drop_row + i) * 16 - 16 <= y && y <= (m.drop_row + i) * 16) return i;
    }
    return -1;
}

HitArea hit_test(HitMode mode, int16_t& index) {
    if (mode == HitMode::WorkFocus) {
        if (hit_restore_button()) return HitArea::RestoreButton;
        if (hit_work_area()) return HitArea::WorkArea;
        const int16_t t = hit_menu_title();
        if (t >= 0) {
            index = t;
            return HitArea::MenuTitle;
        }
        return HitArea::None;
    }
    const int16_t item = hit_menu_item(index);
    if (item < 0) return HitArea::None;
    index = item;
    return HitArea::MenuItem;
}

int16_t menu_title_key(int16_t title) { return menu_table[title].hot_key; }
