// Whole glyphs into a font: the kinds of source file, the glyphs each
// yields, and the fontmake child process that compiles a UFO into an
// OpenType font.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/code_map.h"
#include "geometry/outline_offset.h"
#include "fontfile/ufo_writer.h"
#include "image/picture.h"
#include "pipeline/glyph_source.h"

enum class source_kind { picture, font_outline, dot_matrix, unknown };

constexpr size_t MIN_FONT_OUTLINE_SIZE = 196608;
constexpr size_t MAX_FONT_OUTLINE_SIZE = 983040;
// Four header bytes, 255 whole records and a byte of the last.
constexpr size_t MIN_DOT_MATRIX_SIZE = 8165;
// Larger sources are refused unread.
constexpr size_t MAX_SOURCE_SIZE = 16 << 20;

// A picture by its first bytes (PNG, JPEG, TIFF, PNM, BMP); a font outline
// file by its size (the reader's checks come later); a dot-matrix file from
// MIN_DOT_MATRIX_SIZE bytes.
source_kind kind_of_source(const std::vector<uint8_t>& bytes);

// A source file opened for its kind: a picture is left open in `picture` (the
// caller closes it) for the picture reader, which reads it as it goes and
// keeps its own limits, so a camera-sized file is never held whole; any
// other file is read whole into bytes (at most MAX_SOURCE_SIZE). False with a
// one-line reason.
bool open_source_file(const std::string& path, source_kind& kind, FILE*& picture,
                      std::vector<uint8_t>& bytes, std::string& reason);

// A source's own settings (a line of a sources list): its code point and how
// it is traced, over the command's.
struct source_settings {
    std::optional<uint32_t> unicode;
    GlyphTraceOptions trace;
    // "LIST:N" for a source from a list's line N: its errors name the line.
    std::string listed_at;
};

struct build_options {
    PictureFrameOptions picture;  // how a picture source is framed and thresholded
    // How picture and dot-matrix sources are traced, and per source (the
    // sources' order) when given.
    GlyphTraceOptions trace;
    const std::vector<source_settings>* per_source = nullptr;
    // Told of every note about a source (pieces left out, no outline
    // traced): the source and the message.
    std::function<void(const std::string& source, const std::string& message)> note;
    bool fit = false;  // fit traced outlines (not a font outline file's stored contours)
    outline_place place = outline_place::ink_edge;
    int baseline_row = 224;
    const code_map* map = nullptr;
    // The traced glyphs' .glif made ready for a UFO of baseline_row
    // (ufo_glyph::ready_row) as they are written.
    bool for_ufo = false;
    // When set, the glyphs of source i were collected elsewhere (another
    // process): collected(i, glyphs, error) hands them over, false with the
    // source's error, and collect_glyphs only takes them in order.
    std::function<bool(size_t, std::vector<ufo_glyph>&, std::string&)> collected;
};

// The glyphs of the sources, in order: every saved code of a font outline
// file, the whole traced glyph of a dot-matrix file or of a picture (read
// onto the grid with options.picture). A code gets its map line's code
// point, else its GB18030 Private Use Area value; another source its map
// line's, else the one its file name carries. False with one line naming
// the file: unreadable, of no known kind, refused by its reader, no code
// point, or two glyphs of one code point or name.
bool collect_glyphs(const std::vector<std::string>& sources, const build_options& options,
                    std::vector<ufo_glyph>& out, std::string& error);

// A dot-matrix file's bytes into glyph_bitmap; false when they are too few.
bool read_dot_matrix_bytes(const std::vector<uint8_t>& bytes);

// A program's path from PATH; empty when it is not there.
std::string find_on_path(const std::string& program, const std::string& path_variable);

// The package to install for fontmake, named when it is missing.
constexpr const char* FONTMAKE_PACKAGE = "fontmake";

struct fontmake_result {
    bool ok = false;
    std::string messages;  // fontmake's output, or why it could not run
};

// Compiles the UFO at ufo into out (.otf: CFF with curves unrounded; .ttf:
// quadratic) with the fontmake at program, keeping overlaps. The font is
// written beside out first and checked (an OpenType header) before it is
// moved into place; on failure out is untouched.
fontmake_result run_fontmake(const std::string& program, const std::string& ufo,
                             const std::string& out, bool otf);
