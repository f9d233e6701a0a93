// A glyph as it goes into a UFO: its name, code point and .glif document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The box of a .glif's outlines (curves at their extremes).
struct glif_box {
    double x_min, y_min, x_max, y_max;
};

struct ufo_glyph {
    std::string name;
    // The code point; with a selector, the base character of the variant
    // sequence the glyph stands for (then the glyph has no cmap entry).
    std::optional<uint32_t> unicode;
    std::string glif;       // the .glif document
    std::string origin;     // where the glyph comes from, for messages
    uint32_t selector = 0;  // a variation selector, or 0
    // Set by prepare_ufo_glyph (ufo_writer.h), where the glyph was made: glif
    // then carries the vertical metrics of this baseline row, and ink is its
    // box, so write_ufo need not read the document again.
    std::optional<int> ready_row = std::nullopt;
    std::optional<glif_box> ink = std::nullopt;
    // The file of a new UFO's glyphs folder that holds glif already
    // (write_new_glyph_file), or empty.
    std::string written_file = {};
};
