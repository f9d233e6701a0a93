// How a picture or a dot-matrix source becomes a font glyph's outlines, for
// vectorize, font and the editor's whole glyph.
//
// A picture takes the fine path by default: framed onto a grid of up to
// 1024 cells a side, thresholded, traced along the cells' edges and
// smoothed. At --grid 256, with the editor's fit, or with centre-line
// outlines it is framed the same way onto the 256 grid and traced as a
// dot-matrix glyph; with legacy_resample it is read exactly as the editor
// reads it. A dot-matrix source is traced on its 256 grid (smoothed along
// its cells' edges only when smoothing is asked for).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/outline_offset.h"
#include "image/picture.h"
#include "pipeline/picture_glyph.h"

struct GlyphTraceOptions {
    PictureGlyphOptions fine;      // the frame (decimal corners), threshold, grid, smoothing
    bool legacy_resample = false;  // the editor's resampling of the picture
    PictureFrameOptions legacy;    // its frame and threshold (the corners rounded)
    bool fit = false;              // the editor's fit, on the 256 grid
    bool smooth_given = false;     // smoothing asked for (dot-matrix sources too)
    outline_place place = outline_place::ink_edge;
};

struct TracedGlyph {
    std::vector<placed_contour> outlines;
    int grid = 256;
    // Lines to report about the glyph, each a message without the file
    // (pieces too small to trace).
    std::vector<std::string> notes;
};

// The picture at the open file (read from its start). False with a
// one-line reason; nothing traced then.
bool trace_picture_source(FILE* picture, const GlyphTraceOptions& options, TracedGlyph& out,
                          std::string& error);

// The dot-matrix glyph in glyph_bitmap.
void trace_matrix_source(const GlyphTraceOptions& options, TracedGlyph& out);
