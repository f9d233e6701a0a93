// The mouse driver: the host keeps the device state up to date, the driver
// applies its limits and keeps the hide counter. The pointer itself is drawn
// by the host, never into the surface.
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/surface.h"

namespace {

MouseDevice device;
uint64_t calls = 0;  // functions other than 3

struct Driver {
    int hide_counter = 1;  // hidden after a reset
    int x_min = 0, x_max = gfx::WIDTH - 1;
    int y_min = 0, y_max = gfx::HEIGHT - 1;
    int mickeys_x = 8, mickeys_y = 16;
} drv;

void limits(int& lo, int& hi, uint16_t a, uint16_t b) {
    int p = static_cast<int16_t>(a), q = static_cast<int16_t>(b);
    lo = std::min(p, q);
    hi = std::max(p, q);
}

}  // namespace

MouseDevice& mouse_device() { return device; }

int mouse_driver_x() { return std::clamp(device.x, drv.x_min, drv.x_max); }
int mouse_driver_y() { return std::clamp(device.y, drv.y_min, drv.y_max); }
bool mouse_pointer_shown() { return device.present && drv.hide_counter == 0; }
int mouse_hide_counter() { return drv.hide_counter; }
uint64_t mouse_driver_calls() { return calls; }

void mouse_driver_reset_state() {
    device = MouseDevice{};
    drv = Driver{};
}

void mouse_call(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
    if (ax == 3) {
        host_poll(PollKind::PointerRead);
    } else {
        ++calls;
    }
    if (!device.present) {
        // No driver: nothing answers, the words stay as they were (so a
        // reset leaves ax at 0).
        return;
    }
    switch (ax) {
        case 0:
            drv = Driver{};
            ax = 0xFFFF;
            bx = 2;
            break;
        case 1:
            if (drv.hide_counter > 0) --drv.hide_counter;
            break;
        case 2:
            ++drv.hide_counter;
            break;
        case 3:
            bx = static_cast<uint16_t>(device.buttons & 3);
            cx = static_cast<uint16_t>(mouse_driver_x());
            dx = static_cast<uint16_t>(mouse_driver_y());
            if (Host* h = current_host()) h->pointer_seen();
            break;
        case 4:
            device.x = std::clamp(static_cast<int>(static_cast<int16_t>(cx)), drv.x_min, drv.x_max);
            device.y = std::clamp(static_cast<int>(static_cast<int16_t>(dx)), drv.y_min, drv.y_max);
            if (Host* h = current_host()) h->pointer_moved(device.x, device.y);
            break;
        case 7:
            limits(drv.x_min, drv.x_max, cx, dx);
            break;
        case 8:
            limits(drv.y_min, drv.y_max, cx, dx);
            break;
        case 15:
            drv.mickeys_x = cx;
            drv.mickeys_y = dx;
            break;
        default:
            break;
    }
}
