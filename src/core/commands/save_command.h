// The save command: asks for the typeface and the code and writes the library.
#pragma once

#include <cstdint>

// 1 saved; 0 cancelled, refused or failed (nothing saved, lib_modified kept).
int16_t save_to_font_file();
