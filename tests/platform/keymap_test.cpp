/*
 * Checks the translation of key names and typed characters into keystrokes. Each keystroke carries
 * a BIOS word, with the scan code in the high byte and the character in the low byte, and a shift
 * state that key_flags turns into BIOS shift flags. The tables go through key_from_name, and
 * single characters through key_from_char.
 */
#include <gtest/gtest.h>

#include "platform/keymap.h"

namespace {

TEST(KeyMap, NamesGiveUsKeyboardBiosWords) {
    struct Case {
        const char* name;
        uint16_t word;
        bool shift;
    };
    // "a" is scan code 0x1E with character 0x61, hence 0x1E61; keys without a character have a low
    // byte of 0. A capital or a shifted sign implies shift by itself, as "Q" does, but "Alt+F"
    // does not. In "Shift++" the second plus is the key. Shift gives a keypad arrow its digit
    // while the scan code stays: Kp2 goes from 0x5000 to 0x5032.
    const Case cases[] = {
        {"a", 0x1E61, false},         {"q", 0x1071, false},          {"Q", 0x1051, true},
        {"+", 0x0D2B, true},          {"=", 0x0D3D, false},          {"-", 0x0C2D, false},
        {"_", 0x0C5F, true},          {"1", 0x0231, false},          {"#", 0x0423, true},
        {"\\", 0x2B5C, false},        {"?", 0x353F, true},           {"Shift+a", 0x1E41, true},
        {"Shift+1", 0x0221, true},    {"Shift+-", 0x0C5F, true},     {"Shift++", 0x0D2B, true},
        {"Enter", 0x1C0D, false},     {"Esc", 0x011B, false},        {"Backspace", 0x0E08, false},
        {"Space", 0x3920, false},     {"Up", 0x4800, false},         {"Down", 0x5000, false},
        {"Left", 0x4B00, false},      {"Right", 0x4D00, false},      {"Home", 0x4700, false},
        {"End", 0x4F00, false},       {"PgUp", 0x4900, false},       {"PgDn", 0x5100, false},
        {"Ins", 0x5200, false},       {"Del", 0x5300, false},        {"Shift+PgDn", 0x5100, true},
        {"Shift+Down", 0x5000, true}, {"F1", 0x3B00, false},         {"F10", 0x4400, false},
        {"F12", 0x8600, false},       {"Shift+F1", 0x5400, true},    {"Alt+F4", 0x6B00, false},
        {"Alt+F", 0x2100, false},     {"Alt+f", 0x2100, false},      {"Alt+R", 0x1300, false},
        {"Alt+I", 0x1700, false},     {"Shift+Alt+I", 0x1700, true}, {"Alt+Shift+I", 0x1700, true},
        {"Kp2", 0x5000, false},       {"Kp8", 0x4800, false},        {"Kp0", 0x5200, false},
        {"Shift+Kp2", 0x5032, true},  {"Shift+Kp4", 0x4B34, true},   {"Shift+Kp6", 0x4D36, true},
        {"Shift+Kp8", 0x4838, true},  {"Kp+", 0x4E2B, false},        {"Kp-", 0x4A2D, false},
        {"Shift+Kp-", 0x4A2D, true},  {"enter", 0x1C0D, false},      {"pgdn", 0x5100, false},
    };
    for (const Case& c : cases) {
        KeyStroke k;
        ASSERT_TRUE(key_from_name(c.name, k)) << c.name;
        EXPECT_EQ(k.word, c.word) << c.name;
        EXPECT_EQ(k.shift, c.shift) << c.name;
        // Either of the two shift bits will do here.
        EXPECT_EQ((key_flags(k) & 3) != 0, c.shift) << c.name;
    }
}

TEST(KeyMap, UnknownNamesAreRefused) {
    // A modifier needs a key after it, and a key that is valid alone may still be refused in
    // combination, as "Alt+Esc" is.
    for (const char* name : {"", "ab", "Shift+", "Alt+", "Alt+[", "Alt+Esc", "F13", "Kp", "Ctrl+1",
                             "Ctrl+Alt+z", "Ctrl+Enter", "Shift+Shift", "\x01", "\xb0\xa1"}) {
        KeyStroke k;
        EXPECT_FALSE(key_from_name(name, k)) << name;
    }
}

// The low byte is the letter's place in the alphabet, under the letter's usual scan code: z is the
// 26th, so 0x2C1A. Unlike a bare "Z", "Ctrl+Z" sets no shift; only an explicit "Shift+" does.
TEST(KeyMap, CtrlWithALetterGivesItsControlCharacter) {
    struct Case {
        const char* name;
        uint16_t word;
        bool shift;
    } cases[] = {
        {"Ctrl+z", 0x2C1A, false}, {"Ctrl+Z", 0x2C1A, false},      {"Ctrl+y", 0x1519, false},
        {"Ctrl+a", 0x1E01, false}, {"Ctrl+Shift+Z", 0x2C1A, true}, {"Shift+Ctrl+z", 0x2C1A, true},
    };
    for (const Case& c : cases) {
        KeyStroke k;
        ASSERT_TRUE(key_from_name(c.name, k)) << c.name;
        EXPECT_EQ(k.word, c.word) << c.name;
        EXPECT_EQ(k.shift, c.shift) << c.name;
        // Compared whole, so no other flag may be set: "Ctrl+Shift+Z" must give exactly 0x06.
        EXPECT_EQ(key_flags(k), (c.shift ? 0x02 : 0) | 0x04) << c.name;
    }
}

TEST(KeyMap, TypedCharactersCarryShiftWhenTheyNeedIt) {
    KeyStroke k;
    ASSERT_TRUE(key_from_char(' ', k));
    EXPECT_EQ(k.word, 0x3920);
    ASSERT_TRUE(key_from_char('Z', k));
    EXPECT_EQ(k.word, 0x2C5A);
    EXPECT_TRUE(k.shift);
    ASSERT_TRUE(key_from_char(':', k));
    EXPECT_EQ(k.word, 0x273A);
    EXPECT_FALSE(key_from_char('\t', k));
}

}  // namespace
