/*
 * Turns key names such as "Shift+F1" and single characters into BIOS words, scan * 256 +
 * character, with marks for Shift, Ctrl and Alt. key_from_name strips the prefixes and hands the
 * rest to key_with_ctrl or key_from_base, while key_from_char goes straight to key_from_base;
 * these look the key up in two constant tables. Nothing is kept between calls. A keyboard_push
 * stores the flags set before it, so a host has to set the result of key_flags before it pushes
 * the word.
 */
#include "platform/keymap.h"

#include <cctype>
#include <cstring>

namespace {

// The character keys of a US keyboard: scan code, plain and shifted
// character, and the word Alt gives (0: none).
struct CharKey {
    uint8_t scan;
    char plain, shifted;
    uint16_t alt;
};

// Holds each character from space to '~', which key_from_char relies on. Space stands in both
// columns, and the plain one is tested first, so it never counts as shifted.
constexpr CharKey CHAR_KEYS[] = {
    {0x02, '1', '!', 0x7800}, {0x03, '2', '@', 0x7900}, {0x04, '3', '#', 0x7A00},
    {0x05, '4', '$', 0x7B00}, {0x06, '5', '%', 0x7C00}, {0x07, '6', '^', 0x7D00},
    {0x08, '7', '&', 0x7E00}, {0x09, '8', '*', 0x7F00}, {0x0A, '9', '(', 0x8000},
    {0x0B, '0', ')', 0x8100}, {0x0C, '-', '_', 0x8200}, {0x0D, '=', '+', 0x8300},
    {0x10, 'q', 'Q', 0x1000}, {0x11, 'w', 'W', 0x1100}, {0x12, 'e', 'E', 0x1200},
    {0x13, 'r', 'R', 0x1300}, {0x14, 't', 'T', 0x1400}, {0x15, 'y', 'Y', 0x1500},
    {0x16, 'u', 'U', 0x1600}, {0x17, 'i', 'I', 0x1700}, {0x18, 'o', 'O', 0x1800},
    {0x19, 'p', 'P', 0x1900}, {0x1A, '[', '{', 0},      {0x1B, ']', '}', 0},
    {0x1E, 'a', 'A', 0x1E00}, {0x1F, 's', 'S', 0x1F00}, {0x20, 'd', 'D', 0x2000},
    {0x21, 'f', 'F', 0x2100}, {0x22, 'g', 'G', 0x2200}, {0x23, 'h', 'H', 0x2300},
    {0x24, 'j', 'J', 0x2400}, {0x25, 'k', 'K', 0x2500}, {0x26, 'l', 'L', 0x2600},
    {0x27, ';', ':', 0},      {0x28, '\'', '"', 0},     {0x29, '`', '~', 0},
    {0x2B, '\\', '|', 0},     {0x2C, 'z', 'Z', 0x2C00}, {0x2D, 'x', 'X', 0x2D00},
    {0x2E, 'c', 'C', 0x2E00}, {0x2F, 'v', 'V', 0x2F00}, {0x30, 'b', 'B', 0x3000},
    {0x31, 'n', 'N', 0x3100}, {0x32, 'm', 'M', 0x3200}, {0x33, ',', '<', 0},
    {0x34, '.', '>', 0},      {0x35, '/', '?', 0},      {0x39, ' ', ' ', 0x3920},
};

// Named keys: the word plain, with Shift and with Alt (0: none). The keypad
// digits are those of a BIOS with Num Lock off: the movement keys plain, the
// digits with Shift.
struct NamedKey {
    const char* name;
    uint16_t plain, shifted, alt;
};

// A word with a low byte of 0 is an extended key, which the console reads as 0 and then the scan
// code. Kp7 with Shift is 0x4737: scan 0x47, character '7'.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", 0x1C0D, 0x1C0D, 0},      {"Esc", 0x011B, 0x011B, 0},
    {"Backspace", 0x0E08, 0x0E08, 0},  {"Tab", 0x0F09, 0x0F00, 0},
    {"Space", 0x3920, 0x3920, 0x3920}, {"Up", 0x4800, 0x4800, 0},
    {"Down", 0x5000, 0x5000, 0},       {"Left", 0x4B00, 0x4B00, 0},
    {"Right", 0x4D00, 0x4D00, 0},      {"Home", 0x4700, 0x4700, 0},
    {"End", 0x4F00, 0x4F00, 0},        {"PgUp", 0x4900, 0x4900, 0},
    {"PgDn", 0x5100, 0x5100, 0},       {"Ins", 0x5200, 0x5200, 0},
    {"Del", 0x5300, 0x5300, 0},        {"F1", 0x3B00, 0x5400, 0x6800},
    {"F2", 0x3C00, 0x5500, 0x6900},    {"F3", 0x3D00, 0x5600, 0x6A00},
    {"F4", 0x3E00, 0x5700, 0x6B00},    {"F5", 0x3F00, 0x5800, 0x6C00},
    {"F6", 0x4000, 0x5900, 0x6D00},    {"F7", 0x4100, 0x5A00, 0x6E00},
    {"F8", 0x4200, 0x5B00, 0x6F00},    {"F9", 0x4300, 0x5C00, 0x7000},
    {"F10", 0x4400, 0x5D00, 0x7100},   {"F11", 0x8500, 0x8700, 0x8B00},
    {"F12", 0x8600, 0x8800, 0x8C00},   {"Kp0", 0x5200, 0x5230, 0},
    {"Kp1", 0x4F00, 0x4F31, 0},        {"Kp2", 0x5000, 0x5032, 0},
    {"Kp3", 0x5100, 0x5133, 0},        {"Kp4", 0x4B00, 0x4B34, 0},
    {"Kp5", 0x4C00, 0x4C35, 0},        {"Kp6", 0x4D00, 0x4D36, 0},
    {"Kp7", 0x4700, 0x4737, 0},        {"Kp8", 0x4800, 0x4838, 0},
    {"Kp9", 0x4900, 0x4939, 0},        {"Kp+", 0x4E2B, 0x4E2B, 0},
    {"Kp-", 0x4A2D, 0x4A2D, 0},
};

bool equal_ignoring_case(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool strip_prefix(std::string& name, const char* prefix) {
    size_t n = std::strlen(prefix);
    // Something must remain after the prefix: "Shift++" leaves "+", but "Shift+" alone stays whole
    // and then matches no key.
    if (name.size() <= n || !equal_ignoring_case(name.substr(0, n), prefix)) return false;
    name.erase(0, n);
    return true;
}

const CharKey* char_key(char c, bool* is_shifted) {
    for (const CharKey& k : CHAR_KEYS) {
        if (k.plain == c) {
            *is_shifted = false;
            return &k;
        }
        if (k.shifted == c) {
            *is_shifted = true;
            return &k;
        }
    }
    return nullptr;
}

}  // namespace

// On false, out has already been overwritten, so callers must test the result before using the
// word.
bool key_from_base(const std::string& base, bool shift, bool alt, KeyStroke& out) {
    out = KeyStroke{};
    out.shift = shift;
    out.alt = alt;
    if (base.size() == 1) {
        bool is_shifted = false;
        const CharKey* k = char_key(base[0], &is_shifted);
        if (!k) return false;
        // Alt gives one word per key whatever the Shift state: 'a' and 'A' both become 0x1E00.
        if (alt) {
            out.word = k->alt;
            return k->alt != 0;
        }
        char c = (shift || is_shifted) ? k->shifted : k->plain;
        out.word = static_cast<uint16_t>(k->scan << 8 | static_cast<uint8_t>(c));
        // A character from the shifted column implies Shift, so 'A' gives 0x1E41 with shift set
        // even when the caller passed false.
        out.shift = shift || is_shifted;
        return true;
    }
    for (const NamedKey& k : NAMED_KEYS) {
        if (!equal_ignoring_case(base, k.name)) continue;
        // Alt wins over Shift. Only the Alt column has zeros, so the test below refuses keys such
        // as Alt+Enter.
        out.word = alt ? k.alt : shift ? k.shifted : k.plain;
        return out.word != 0;
    }
    return false;
}

bool key_with_ctrl(const std::string& base, bool shift, KeyStroke& out) {
    out = KeyStroke{};
    if (base.size() != 1) return false;
    const char letter = char(std::tolower(static_cast<unsigned char>(base[0])));
    if (letter < 'a' || letter > 'z') return false;
    bool is_shifted = false;
    // The range check above guarantees a match, as all of a to z are in the table; k needs no null
    // test.
    const CharKey* k = char_key(letter, &is_shifted);
    // Letters become control codes 1 to 26: 'c' gives 0x2E03.
    out.word = static_cast<uint16_t>(k->scan << 8 | (letter - 'a' + 1));
    out.shift = shift;
    out.ctrl = true;
    return true;
}

bool key_from_name(const std::string& name, KeyStroke& out) {
    std::string base = name;
    bool shift = false, alt = false, ctrl = false;
    // Prefixes may come in any order and may repeat.
    for (;;) {
        if (strip_prefix(base, "Shift+")) {
            shift = true;
        } else if (strip_prefix(base, "Alt+")) {
            alt = true;
        } else if (strip_prefix(base, "Ctrl+")) {
            ctrl = true;
        } else {
            break;
        }
    }
    // A lone space is refused here and has to be written as "Space"; key_from_char does accept '
    // '.
    if (base.size() == 1 && (base[0] <= ' ' || base[0] > '~')) return false;
    // Ctrl works with single letters only, and not together with Alt.
    if (ctrl) return !alt && key_with_ctrl(base, shift, out);
    return key_from_base(base, shift, alt, out);
}

bool key_from_char(char c, KeyStroke& out) {
    if (c < ' ' || c > '~') return false;
    return key_from_base(std::string(1, c), false, false, out);
}

// The Shift bit falls within the mask 3 that shift_held tests.
uint8_t key_flags(const KeyStroke& k) {
    return (k.shift ? 0x02 : 0) | (k.ctrl ? 0x04 : 0) | (k.alt ? 0x08 : 0);
}
