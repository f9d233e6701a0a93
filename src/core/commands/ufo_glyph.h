// The whole glyph into a UFO 3 folder and back: the file menu's
// "存为UFO字形  " and "打开UFO字形  ", and `glyphed FOLDER.ufo U+XXXX`.
#pragma once

#include <cstdint>
#include <string>

#include "pipeline/editor_ufo.h"

// The glyph the editor opens at start-up: a UFO folder (a host path) and
// the code point.
void set_startup_ufo_glyph(const std::string& folder, uint32_t code_point);
bool startup_ufo_glyph_pending();

// Asks for the folder and the code point and saves the glyph there; a save
// that cannot be done says so and leaves the folder as it was.
void save_ufo_glyph_command();

// Asks for the folder and the code point (or takes the start-up glyph) and
// reads that glyph. 1: out holds it; 0: cancelled, or a glyph that cannot be
// read (said in an error box), nothing changed.
int16_t read_ufo_glyph_asked(opened_ufo_glyph& out);
