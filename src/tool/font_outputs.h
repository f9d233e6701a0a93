// What the font command adds around a build: notes on the code points of
// the glyphs, the check against an installed family, the compiled font's
// finishing (a gasp table, WOFF2) and the CSS of a web font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/ufo_writer.h"

// "glyphed-tool: font: N glyphs on private-use code points" once, when
// there are any.
void note_private_use(const std::vector<ufo_glyph>& glyphs);

// A fontconfig pattern holding a family name alone (its special
// characters escaped).
std::string family_pattern(const std::string& family);

// Each warning as a line "glyphed-tool: font: WARNING".
void print_font_warnings(const std::vector<std::string>& warnings);

// The Python that finishes compiled fonts (fontTools, and Brotli for
// WOFF2, in it): the one fontmake runs in, else python3 on PATH; empty
// with a one-line error naming the packages when there is none.
std::string finishing_python(const std::string& fontmake, bool woff2, std::string& error);

// The font fontmake compiled into the font at out: a gasp table added
// (fontmake makes one for TrueType flavours only), and stored as WOFF2
// when woff2 is set, every other table as compiled. Written beside out
// and moved into place; on failure out is untouched and error says why.
bool finish_compiled_font(const std::string& python, const std::string& compiled,
                          const std::string& out, bool woff2, std::string& error);

// The code points a font of these glyphs maps: cmap entries and the
// selectors of its variation sequences, in order.
std::vector<uint32_t> font_code_points(const std::vector<ufo_glyph>& glyphs);

// The @font-face rule of a font at font_url: the family, the format by the
// extension, and unicode-range exactly the code points (runs as ranges).
std::string font_face_css(const std::string& family, const std::string& font_url,
                          const std::vector<uint32_t>& code_points);

// The relative URL of the font as seen from the CSS file's folder.
std::string font_url_from(const std::string& css_path, const std::string& font_path);

// Whether a CSS file can go at css_path (its folder is there), checked
// before the build so that a build that cannot write it writes nothing.
bool css_target_writable(const std::string& css_path, std::string& error);

// Writes the CSS of the compiled font at font_path for the glyphs into
// css_path; false with an error.
bool write_font_css(const std::string& css_path, const std::string& font_path,
                    const std::vector<ufo_glyph>& glyphs, const ufo_settings& settings,
                    std::string& error);

// For each code point an installed family (or a font file) already has,
// a warning; false with an error when there is no such family.
bool check_against_family(const std::string& family, const std::vector<ufo_glyph>& glyphs,
                          std::vector<std::string>& warnings, std::string& error);
