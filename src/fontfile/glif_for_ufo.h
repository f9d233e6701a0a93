// A traced glyph's .glif as a UFO holds it, made where the glyph is traced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/ufo_glyph.h"
#include "geometry/outline_offset.h"

// glif_placed_document with binary_256 numbers as glif_with_vertical_metrics
// leaves it for a UFO of this baseline row, and in ink the box
// glif_ink_box finds in it, both without reading the document back.
std::string glif_placed_document_for_ufo(const std::vector<placed_contour>& outlines,
                                         const std::string& name, std::optional<uint32_t> unicode,
                                         int baseline_row, std::optional<glif_box>& ink);
