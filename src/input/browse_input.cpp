/*
 * Polls keyboard and mouse in one loop, a waiting key first, and reports pointer motion as a
 * difference from the position the caller's BrowsePointer carries from call to call.
 */
#include "input/browse_input.h"

#include "input/key_codes.h"
#include "input/mouse.h"
#include "model/model.h"
#include "platform/keyboard.h"

namespace {

int16_t pointer_x() { return static_cast<int16_t>(mouse_regs.cx); }
int16_t pointer_y() { return static_cast<int16_t>(mouse_regs.dx); }

}  // namespace

void browse_pointer_start(BrowsePointer& seen) {
    if (!interaction.mouse_present) return;
    mouse_read();
    seen.x = pointer_x();
    seen.y = pointer_y();
}

BrowseInput next_browse_input(BrowsePointer& seen) {
    for (;;) {
        if (console_key_ready()) {
            const int c = console_read_char();
            // Keys without a character arrive as 0 and then a scan code: 0, 0x48 becomes 0x4800,
            // KEY_UP.
            return {c == 0 ? console_read_char() * 256 : c, false, 0, 0};
        }
        if (!interaction.mouse_present) continue;
        mouse_read();
        const uint16_t buttons = mouse_regs.bx;
        BrowseInput in{0, true, pointer_x(), pointer_y()};
        if (buttons == 1 || buttons == 2) {
            do {
                mouse_read();
            } while (mouse_regs.bx == buttons);
            in.key = buttons == 1 ? KEY_ENTER : KEY_ESC;
            // The press position counts as seen, so if the pointer moved while the button was
            // held, the next call can report that as motion.
            seen.x = in.x;
            seen.y = in.y;
            return in;
        }
        if (in.x == seen.x && in.y == seen.y) continue;
        seen.x = in.x;
        seen.y = in.y;
        return in;
    }
}
