// Reading a UFO 3 .glif (formats 1 and 2): the outline's contours point by
// point, the Unicode values and the glyph's lib.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/plist.h"

struct glif_point {
    double x = 0, y = 0;  // font units, y upward
    std::string type;     // "line", "curve", "qcurve", "move"; empty: off-curve
};

struct glif_glyph {
    std::vector<std::vector<glif_point>> contours;
    std::vector<uint32_t> unicodes;
    std::optional<plist_value> lib;  // the lib's dict, when the glyph has one
};

// Parses a .glif document; false with a one-line reason when it is not
// well-formed, not a glyph, or a point or the lib is malformed.
bool read_glif(const std::string& text, glif_glyph& out, std::string& reason);
