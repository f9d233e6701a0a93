// The definition file and the font outline files.
#pragma once

#include <cstdint>

constexpr int DIRECTORY_BLOCKS = 384;
constexpr int DIRECTORY_BLOCK_SIZE = 512;
constexpr long DATA_AREA_START = 196608;
constexpr long GLYPH_DATA_SIZE = 2048;
constexpr long DATA_PAGE_SIZE = 16384;
constexpr uint16_t END_MARK = 0xFFFE;
constexpr int16_t FIRST_CODE = 8801;

int16_t save_to_font_file();
