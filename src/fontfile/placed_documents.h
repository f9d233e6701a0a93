// SVG and .glif documents of placed contours (see outline_offset.h): the
// writers behind export's documents, also used for the ink-edge outlines of
// whole glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/outline_offset.h"

// The SVG path data: one closed subpath per contour.
std::string svg_path_data(const std::vector<placed_contour>& contours);

// The SVG document of svg_document without the point overlay.
std::string svg_placed_document(const std::vector<placed_contour>& contours);

// The .glif (format 2) of glif_document: y flipped, grid row baseline_row
// at y = 0; each on-curve point carries the type of the segment arriving at
// it and its smooth flag.
std::string glif_placed_document(const std::vector<placed_contour>& contours,
                                 const std::string& name, std::optional<uint32_t> unicode,
                                 int baseline_row);
