// The words a US keyboard gives under the BIOS (scan code * 256 + character)
// for key names such as "a", "A", "+", "Enter", "PgDn", "Kp2", "F4", with the
// prefixes "Shift+", "Alt+" and "Ctrl+". Shared by the headless script and the window.
#pragma once

#include <cstdint>
#include <string>

struct KeyStroke {
    uint16_t word = 0;
    bool shift = false;  // Shift held while the key is delivered
    bool alt = false;
    bool ctrl = false;
};

// A full key name with its prefixes; false when it names no key.
bool key_from_name(const std::string& name, KeyStroke& out);
// A key without prefixes (one printable character, or a named key in any
// letter case) combined with the modifiers held.
bool key_from_base(const std::string& base, bool shift, bool alt, KeyStroke& out);
// A letter key with Ctrl (and Shift when held): the BIOS word of Ctrl with
// that letter (scan code * 256 + 1..26); false for any other key.
bool key_with_ctrl(const std::string& base, bool shift, KeyStroke& out);
// A printable character as typed (Shift held when the character needs it).
bool key_from_char(char c, KeyStroke& out);
// The BIOS keyboard flag bits for a stroke: 0x02 left Shift, 0x04 Ctrl,
// 0x08 Alt.
uint8_t key_flags(const KeyStroke& k);
