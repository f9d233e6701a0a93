// Glyphs for the character service: 8 x 16 for single bytes, 16 x 16 for
// GB2312 pairs, taken from GNU Unifont.
#pragma once

#include <cstdint>

namespace gfx {

// The glyphs are converted from Unifont at build time and compiled in:
// configuring the build fails when Unifont is missing.
// Row bits of the 8 x 16 glyph of a byte below 0x80 (16 bytes, high bit left).
const uint8_t* narrow_glyph(uint8_t character);
// 16 rows of 16 bits of a GB2312 pair, or nullptr when the pair is not valid.
const uint16_t* wide_glyph(uint8_t lead, uint8_t trail);

}  // namespace gfx
