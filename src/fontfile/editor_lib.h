// The editor's own contours in a .glif's lib, so that a glyph saved into a
// UFO opens again exactly as it was edited: grid points and segment kinds,
// which the placed outline on the ink's edge no longer tells.
//
//   <key>org.glyphed.contours</key>
//   <dict>
//     <key>version</key><integer>1</integer>
//     <key>contours</key>
//     <array><string>KIND,X,Y KIND,X,Y ...</string> ...</array>
//   </dict>
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "fontfile/plist.h"
#include "geometry/curves.h"

constexpr const char* EDITOR_LIB_KEY = "org.glyphed.contours";
constexpr long long EDITOR_LIB_VERSION = 1;

// The .glif's <lib> element holding the contours (indented for a glyph's
// child).
std::string editor_lib_element(const glyph_contours& outlines);

enum class editor_lib_state {
    absent,   // no lib, or none of ours in it
    ok,       // the contours read
    damaged,  // ours, but not what we write
    newer,    // ours, of a later version
};

// The contours of a glyph's lib: at most max_contours of at most max_points
// points each, kinds 0..3 (with the fitting mark), coordinates on the grid.
editor_lib_state read_editor_lib(const std::optional<plist_value>& lib, size_t max_contours,
                                 size_t max_points, glyph_contours& out, std::string& reason);
