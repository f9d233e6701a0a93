// Standard output of the editor, and the bell (character 7).
#pragma once

#include <cstdio>

void console_write(const char* text);  // every '\a' in it rings the bell
void console_bell();
long console_bell_count();
// Where console text goes (standard output by default).
void console_set_stream(FILE* stream);
