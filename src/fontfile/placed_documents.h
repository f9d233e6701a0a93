// SVG and .glif documents of placed contours (see outline_offset.h): the
// writers behind export's documents, also used for the ink-edge outlines of
// whole glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/ufo_glyph.h"
#include "geometry/outline_offset.h"

// The SVG path data: one closed subpath per contour.
std::string svg_path_data(const std::vector<placed_contour>& outlines);

// The SVG document of svg_document without the point overlay.
std::string svg_placed_document(const std::vector<placed_contour>& outlines);

// How coordinates are written: with four decimals as export writes them,
// or as the nearest multiple of 1/256 in full. A font compiler that stores
// coordinate differences in 16.16 fixed point (CFF) keeps multiples of
// 1/256 exactly; four-decimal values are rounded at every difference and
// drift along a contour.
enum class glif_numbers { four_decimals, binary_256 };

// The .glif (format 2) of glif_document: y flipped, grid row baseline_row
// at y = 0; each on-curve point carries the type of the segment arriving at
// it and its smooth flag.
std::string glif_placed_document(const std::vector<placed_contour>& outlines,
                                 const std::string& name, std::optional<uint32_t> unicode,
                                 int baseline_row,
                                 glif_numbers numbers = glif_numbers::four_decimals);

// glif_placed_document with binary_256 numbers as glif_with_vertical_metrics
// (cjk_metadata.h) leaves it for a UFO of this baseline row, and in ink the
// box glif_ink_box finds in it, both without reading the document back.
std::string glif_placed_document_for_ufo(const std::vector<placed_contour>& outlines,
                                         const std::string& name, std::optional<uint32_t> unicode,
                                         int baseline_row, std::optional<glif_box>& ink);
