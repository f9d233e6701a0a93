// The keyboard: a BIOS-style buffer of scan * 256 + character words that the
// host fills, the console reads on top of it (an extended key reads as 0 and
// then its scan code) and the BIOS flag byte with the Shift bits.
#include "platform/keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/host.h"

namespace {

constexpr size_t BUFFER_LIMIT = 64;  // further keys are dropped, as a full BIOS buffer does

// Each key keeps the Shift flags of the moment it was typed, and reading it
// brings them back: a host that takes several keys in one poll (the
// window's event queue while the editor was busy) has the later release of
// Shift already in the flags, which must not change what an earlier key meant.
struct Stroke {
    uint16_t word;
    uint8_t flags;
};
std::deque<Stroke> buffer;
int pending_scan = -1;  // second half of an extended key read through the console
uint8_t pending_flags = 0;
uint8_t flags = 0;

void poll(PollKind kind) { host_poll(kind); }

// A blocking read that nobody can ever satisfy would hang; stop loudly.
[[noreturn]] void no_input() {
    std::fprintf(
        stderr,
        "glyphed: blocking keyboard read with an empty buffer and no host to deliver keys\n");
    std::abort();
}

}  // namespace

bool console_key_ready() {
    poll(PollKind::KeyTest);
    return pending_scan >= 0 || !buffer.empty();
}

int console_read_char() {
    for (;;) {
        poll(PollKind::KeyRead);
        if (pending_scan >= 0) {
            int scan = pending_scan;
            pending_scan = -1;
            flags = pending_flags;
            return scan;
        }
        if (!buffer.empty()) {
            const Stroke stroke = buffer.front();
            buffer.pop_front();
            flags = stroke.flags;
            int character = stroke.word & 0xFF;
            if (character == 0) {
                pending_scan = stroke.word >> 8;
                pending_flags = stroke.flags;
            }
            return character;
        }
        if (!current_host()) no_input();
    }
}

uint16_t bios_read_key() {
    for (;;) {
        poll(PollKind::KeyRead);
        if (!buffer.empty()) {
            const Stroke stroke = buffer.front();
            buffer.pop_front();
            flags = stroke.flags;
            return stroke.word;
        }
        if (!current_host()) no_input();
    }
}

uint8_t bios_shift_flags() { return flags; }

bool shift_held() { return (bios_shift_flags() & 3) != 0; }

void console_flush_keys() {
    buffer.clear();
    pending_scan = -1;
}

void keyboard_push(uint16_t bios_word) {
    if (buffer.size() < BUFFER_LIMIT) buffer.push_back({bios_word, flags});
}

bool keyboard_empty() { return buffer.empty() && pending_scan < 0; }

void keyboard_set_shift_flags(uint8_t f) { flags = f; }

void keyboard_reset() {
    buffer.clear();
    pending_scan = -1;
    flags = 0;
}
