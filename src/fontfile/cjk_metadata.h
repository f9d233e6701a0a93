// The metadata a CJK font needs beyond outlines, as a UFO carries it for
// the compiler: vertical metrics (vhea, a vertical origin and height per
// glyph, hence vmtx and VORG), typographic metrics, ideographic baselines
// (a BASE table in features.fea), OS/2 code page and Unicode range bits
// from the code points, and a gasp table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/glif_points.h"
#include "fontfile/plist.h"
#include "fontfile/ufo_glyph.h"

// The gasp ranges: up to GASP_SMALL_PPEM pixels per em grid-fitted and
// grey, above only smoothed (no grid-fitting), so strokes keep their shapes.
constexpr int GASP_SMALL_PPEM = 8;
constexpr int GASP_SMALL_BEHAVIOUR = 0x1 | 0x2;  // GRIDFIT, DOGRAY
constexpr int GASP_LARGE_BEHAVIOUR = 0x2 | 0x8;  // DOGRAY, SYMMETRIC_SMOOTHING

// The glyph's .glif with an advance height of 256 and public.verticalOrigin
// at the top of the em box (y = ascender) in its lib, where it has none;
// unchanged when it does not parse.
std::string glif_with_vertical_metrics(const std::string& glif, int ascender);

// The box of the glyph's outlines (curves at their extremes); nullopt for
// a glyph without points or a document that does not parse.
std::optional<glif_box> glif_ink_box(const std::string& glif);

// glif_ink_box of the document that lists these contours' points.
std::optional<glif_box> outline_points_box(
    const std::vector<std::vector<glif_outline_point>>& contours);

// OS/2 code page bits 18 (GB2312, cp936) and 20 (Big5, cp950): those whose
// character set holds one of the code points beyond ASCII.
std::vector<int> chinese_code_page_bits(const std::vector<uint32_t>& code_points);

// Sets the vertical, typographic, gasp, code page and Unicode range keys of
// fontinfo.plist. Values already there stay (the bit lists gain the bits
// of these code points).
void add_cjk_font_info(plist_value& info, const std::vector<uint32_t>& code_points, int ascender);

// features.fea with the BASE table of the em box (ascender and ascender -
// 256) and the average ink box of the glyphs (the ideographic character
// face), in a block of its own that is replaced on every update; left as it
// is when it has a BASE table of its own.
std::string features_with_base(const std::string& features, const std::vector<glif_box>& boxes,
                               int ascender);

// Where the block begins and ends.
constexpr const char* BASE_BLOCK_BEGIN = "# glyphed-tool: ideographic baselines\n";
constexpr const char* BASE_BLOCK_END = "# glyphed-tool: end of ideographic baselines\n";
