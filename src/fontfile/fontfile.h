// Layout constants of the definition file and the font outline files.
#pragma once

#include <cstdint>

constexpr int DIRECTORY_BLOCKS = 384;
constexpr int DIRECTORY_BLOCK_SIZE = 512;
constexpr long DATA_AREA_START = 196608;
constexpr long GLYPH_DATA_SIZE = 2048;
constexpr long DATA_PAGE_SIZE = 16384;
constexpr uint16_t END_MARK = 0xFFFE;
constexpr int16_t FIRST_CODE = 8801;

// Words per directory entry and the most entries a 256-word block can hold
// in front of its end mark.
constexpr int DIRECTORY_ENTRY_WORDS = 6;
constexpr int DIRECTORY_BLOCK_WORDS = DIRECTORY_BLOCK_SIZE / 2;
constexpr int MAX_DIRECTORY_ENTRIES = (DIRECTORY_BLOCK_WORDS - 1) / DIRECTORY_ENTRY_WORDS;  // 42
// A fresh file is the directory alone; the last character's area ends here.
constexpr long FRESH_FONT_FILE_SIZE = DATA_AREA_START;
constexpr long FONT_FILE_MAX_SIZE =
    DATA_AREA_START + GLYPH_DATA_SIZE * DIRECTORY_BLOCKS;  // 983,040

// The data area follows the directory, one block per character, and is cut
// into pages of whole characters' areas: an entry's page and offset in its
// page locate its points.
static_assert(DATA_AREA_START == long(DIRECTORY_BLOCKS) * DIRECTORY_BLOCK_SIZE);
static_assert(DATA_AREA_START % DATA_PAGE_SIZE == 0 && DATA_PAGE_SIZE % GLYPH_DATA_SIZE == 0);
constexpr int DATA_AREA_FIRST_PAGE = int(DATA_AREA_START / DATA_PAGE_SIZE);  // 12
constexpr int CHARACTERS_PER_PAGE = int(DATA_PAGE_SIZE / GLYPH_DATA_SIZE);   // 8
// The page number and the offset in a page are 16-bit words.
static_assert(DATA_AREA_FIRST_PAGE + DIRECTORY_BLOCKS / CHARACTERS_PER_PAGE <= 0xFFFF &&
              DATA_PAGE_SIZE <= 0x10000);

// The definition file and its font directory field.
inline constexpr const char* DEFINITION_FILE = "c:\\kelm.def";
constexpr long FONT_DIR_OFFSET = 22;
constexpr int FONT_DIR_FIELD_SIZE = 41;  // at most 40 characters and the zero byte
constexpr int FONT_DIR_BUFFER_SIZE = 80;
constexpr int TYPEFACE_COUNT = 4;
