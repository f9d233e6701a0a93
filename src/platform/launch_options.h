// Options of the glyphed launcher:
//   glyphed [--headless --script FILE [--check-invariants]] [--no-mouse] [--drive C=DIR ...]
//           [--scale N] [--aspect normal|square] [--threshold N|otsu] [--invert] [--perspective] [--recovery-dir DIR]
//           [--font-glyph FAMILY CHAR | FILE]
#pragma once

#include <string>
#include <utility>
#include <vector>

struct LaunchOptions {
    bool headless = false;
    std::string script;
    bool no_mouse = false;
    std::vector<std::pair<char, std::string>> drives;
    int scale = 0;        // 0: the picture fills the window
    bool square = false;  // the window's picture stretched so a grid cell is square
    bool help = false;
    bool version = false;
    bool check_invariants = false;  // headless: the state checks at every wait and at the end
    // The folder of the crash recovery files; empty: $XDG_STATE_HOME/glyphed
    // for a window, none for a headless run.
    std::string recovery_dir;
    std::string file;  // a picture or dot-matrix file opened at start-up (host path)
    // With a UFO folder as file: the code point of the glyph opened from it.
    std::string code;
    // --font-glyph FAMILY CHAR: a character of an installed font (or of a
    // font file) opened at start-up; empty, or the two values.
    std::vector<std::string> font_glyph;
    int threshold = -1;        // pictures: grey 0..threshold is ink; -1 Otsu's level
    bool invert = false;       // pictures: light is ink
    bool perspective = false;  // pictures: the frame mapped by its corners' homography
};

// The synopsis line, "Usage: glyphed ...".
extern const char* const LAUNCH_USAGE;

// The text --help prints: the synopsis and every option.
std::string launch_help();

// The text --version prints.
std::string launch_version();

// False with a reason on a bad option.
bool parse_launch_options(int argc, const char* const* argv, LaunchOptions& out,
                          std::string& error);
