// Glyph tables generated at build time from GNU Unifont (see fontgen/).
#pragma once

#include <cstdint>

namespace gfx::font_data {

constexpr int LEAD_FIRST = 0xA1;
constexpr int LEAD_LAST = 0xF7;
constexpr int TRAIL_FIRST = 0xA1;
constexpr int TRAIL_LAST = 0xFE;
constexpr int TRAILS = TRAIL_LAST - TRAIL_FIRST + 1;
constexpr int PAIRS = (LEAD_LAST - LEAD_FIRST + 1) * TRAILS;

extern const uint8_t narrow[128][16];    // 0x00..0x7F, rows high bit left
extern const uint16_t wide[PAIRS][16];   // GB2312 pairs, rows high bit left
extern const uint8_t wide_valid[PAIRS];  // 1 where the pair has a glyph

}  // namespace gfx::font_data
