// A glyph as it goes into a UFO: its name, code point and .glif document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ufo_glyph {
    std::string name;
    // The code point; with a selector, the base character of the variant
    // sequence the glyph stands for (then the glyph has no cmap entry).
    std::optional<uint32_t> unicode;
    std::string glif;       // the .glif document
    std::string origin;     // where the glyph comes from, for messages
    uint32_t selector = 0;  // a variation selector, or 0
};
