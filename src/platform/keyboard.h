// Keyboard services: the console key test and unechoed read (an extended key
// reads as 0, then its scan code), the BIOS read (scan * 256 + character) and
// the Shift bits of the BIOS keyboard flags. Each test or read is a poll: the
// running host may deliver input at that moment.
#pragma once

#include <cstdint>

bool console_key_ready();
int console_read_char();
uint16_t bios_read_key();
uint8_t bios_shift_flags();
// Bits 0 and 1 of the BIOS keyboard flags: a Shift key was down when the
// key read last was typed (until the next poll, which takes the keyboard
// as it is then).
bool shift_held();
// Drops every key typed so far without polling for new input.
void console_flush_keys();

// For hosts: the keyboard buffer and the flags. A key pushed keeps the flags
// set before it, and reading it sets them again.
void keyboard_push(uint16_t bios_word);
bool keyboard_empty();
void keyboard_set_shift_flags(uint8_t flags);
void keyboard_reset();
