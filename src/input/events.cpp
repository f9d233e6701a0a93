// The one place the editor waits for the user: keyboard and mouse become a
// single stream of key codes. Pointer motion, right-button drags and the
// two-button deletion band are carried out here, reported to the hooks and
// returned as 0.
#include "input/events.h"

#include <cstdlib>

#include "input/drag.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/keyboard.h"
#include "render/raster.h"

namespace {

EventHooks hooks{};

constexpr uint16_t BUTTONS_LEFT = 1;
constexpr uint16_t BUTTONS_RIGHT = 2;
constexpr uint16_t BUTTONS_BOTH = 3;

HitArea hit(HitMode mode, int16_t& index) {
    return hooks.hit_test ? hooks.hit_test(mode, index) : HitArea::None;
}

// Reads the pointer until the button state is no longer `held`.
void await_release_of(uint16_t held) {
    do {
        mouse_read();
    } while (mouse_regs.bx == held);
}

int16_t left_click_in_work_focus(int16_t x, int16_t y) {
    int16_t title = 0;
    switch (hit(HitMode::WorkFocus, title)) {
        case HitArea::RestoreButton:
            if (hooks.draw_restore_button) hooks.draw_restore_button(0);
            await_release_of(BUTTONS_LEFT);
            if (hooks.draw_restore_button) hooks.draw_restore_button(1);
            return KEY_ALT_R;
        case HitArea::WorkArea:
            // The click position is no motion afterwards.
            contours.mouse_y = y;
            contours.mouse_x = x;
            await_release_of(BUTTONS_LEFT);
            return KEY_ENTER;
        case HitArea::MenuTitle:
            await_release_of(BUTTONS_LEFT);
            return hooks.menu_title_key ? hooks.menu_title_key(title) : 0;
        default:
            await_release_of(BUTTONS_LEFT);
            return 0;
    }
}

int16_t left_click_in_menu_focus(int16_t menu) {
    int16_t item = menu;
    const HitArea area = hit(HitMode::MenuFocus, item);
    await_release_of(BUTTONS_LEFT);
    if (area == HitArea::None) return KEY_ESC;
    menu_state.menu_prev_item = item;
    menu_state.menu_cur_item = item;
    return KEY_ENTER;
}

// Offset of the control point nearest to grid (gx, gy), Manhattan distance;
// ties keep the earlier point. `fallback` when the contour is empty.
int16_t nearest_point(int16_t gx, int16_t gy, int16_t fallback) {
    int16_t best = 1000;
    int16_t nearest = fallback;
    const uint8_t* wc = contours.work_contour;
    for (int16_t i = 0; i < contours.work_len; i += 3) {
        const int16_t d = static_cast<int16_t>(std::abs(wc[i + 2] - gy) + std::abs(wc[i + 1] - gx));
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace

void set_event_hooks(const EventHooks& h) { hooks = h; }

int16_t get_event(int16_t menu) {
    for (;;) {
        if (console_key_ready()) {
            int c = console_read_char();
            if (c == 0) c = console_read_char() * 256;
            return static_cast<int16_t>(c);
        }
        if (!interaction.mouse_present) continue;

        mouse_read();
        const int16_t x = static_cast<int16_t>(mouse_regs.cx);
        const int16_t y = static_cast<int16_t>(mouse_regs.dx);
        const bool work_focus = interaction.input_focus == FOCUS_WORK;

        if (mouse_regs.bx == BUTTONS_LEFT)
            return work_focus ? left_click_in_work_focus(x, y) : left_click_in_menu_focus(menu);
        if (mouse_regs.bx == BUTTONS_RIGHT && work_focus) {
            drag_point(hooks.point_dragged);
            return 0;
        }
        if (mouse_regs.bx == BUTTONS_BOTH && work_focus) {
            band_delete(hooks.points_deleted);
            return 0;
        }

        if (x == contours.mouse_x && y == contours.mouse_y) continue;
        if (!work_focus) continue;
        contours.mouse_x = x;
        contours.mouse_y = y;
        // Measured wherever the pointer is, also outside the grid.
        int16_t gx = 0;
        int16_t gy = 0;
        screen_to_grid(x, y, gx, gy);
        const int16_t nearest = nearest_point(gx, gy, contours.cur_point);
        if (nearest == contours.cur_point) return 0;
        contours.cur_point = nearest;
        interaction.last_key = 0;
        if (hooks.point_chosen) hooks.point_chosen();
        return 0;
    }
}
