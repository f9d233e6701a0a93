// The visible picture as an indexed PNG: the palette is the 16 VGA colours,
// so each pixel's index is its colour number.
#pragma once

#include <string>

bool write_screen_png(const std::string& path, std::string* error);
