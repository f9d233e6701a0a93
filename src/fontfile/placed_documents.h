// SVG and .glif documents of placed contours (see outline_offset.h): the
// writers behind export's documents, also used for the ink-edge outlines of
// whole glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/glif_points.h"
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

// glif_placed_document with binary_256 numbers, and with vertical_origin
// the advance height and public.verticalOrigin that glif_with_vertical_metrics
// (cjk_metadata.h) adds; points lists every point as a reader of the
// document gets it, finite whether every coordinate is a finite number.
std::string glif_placed_document_listing(const std::vector<placed_contour>& outlines,
                                         const std::string& name, std::optional<uint32_t> unicode,
                                         int baseline_row, std::optional<int> vertical_origin,
                                         std::vector<std::vector<glif_outline_point>>& points,
                                         bool& finite);
