// The message box and the input dialogs in it.
#pragma once

#include <cstdint>

void message_box(const char* text, int16_t column, int16_t row, int16_t background,
                 int16_t foreground, int16_t is_error);
int16_t open_prompt_box(const char* text, int16_t column, int16_t row, int16_t background,
                        int16_t foreground);
void close_prompt_box();
void ask_yes_no(const char* prompt, uint8_t& answer, int16_t column, int16_t row);
int16_t ask_number(const char* prompt, int16_t column, int16_t row, int16_t& value, int16_t width);
int16_t ask_text(const char* prompt, char* buffer, int16_t column, int16_t row, int16_t width,
                 int16_t max_len);
// With a message: text mode, the message and a line end on standard output,
// exit status 1. Without (nullptr): text mode, then it returns.
void exit_program(const char* message);
[[noreturn]] void stop_out_of_memory();

// The box every dialog uses, view coordinates with the work origin (0, 40).
constexpr int16_t PROMPT_X1 = 150, PROMPT_Y1 = 162, PROMPT_X2 = 350, PROMPT_Y2 = 300;

// Input-field helpers, light grey on blue. print_number writes the decimal
// digits of value from (row, column) and returns the column after them;
// clear_cells writes count spaces from (row, column).
int16_t print_number(int16_t value, int16_t foreground, int16_t background, int16_t row,
                     int16_t column);
void clear_cells(int16_t row, int16_t column, int16_t count);
// 1: a character ask_text takes (letter, digit, space, ':', '.', '\'),
// 2: Backspace (scan code 14), 0: anything else.
int16_t classify_text_key(uint16_t key);

// The placements the callers use.
inline void info_box(const char* text) { message_box(text, 27, 17, 7, 1, 0); }
inline void error_box(const char* text) { message_box(text, 27, 18, 7, 4, 1); }
