// The options of the commands that make font glyphs of pictures (vectorize,
// font and the lines of font --sources): --corners (decimals allowed),
// --threshold auto|otsu|N, --invert, --perspective, --legacy-resample,
// --grid N, --smooth, --no-smooth.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "image/frame_cells.h"
#include "pipeline/glyph_source.h"

struct GlyphOptionValues {
    std::optional<FrameQuad> corners;
    int threshold = AUTO_THRESHOLD;
    bool invert = false;
    bool perspective = false;
    bool legacy_resample = false;
    long grid = 0;
    bool smooth = false, no_smooth = false;
};

// Eight comma-separated numbers (decimals allowed).
bool parse_frame_corners(const std::string& text, FrameQuad& quad);
// auto, otsu or 0..255.
bool parse_glyph_threshold(const std::string& text, int& level);

// Adds the options; returns them for needs() and excludes().
std::vector<CLI::Option*> add_glyph_options(CLI::App& cmd, GlyphOptionValues& v);

// The trace options of the values with the command's --fit and
// --centre-line; false with a one-line reason when they conflict or a
// corner does not fit the editor's resampling.
bool glyph_trace_options(const GlyphOptionValues& v, bool fit, bool centre_line,
                         GlyphTraceOptions& out, std::string& error);
