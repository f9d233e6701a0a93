// The headless host's script: one event a line.
//   key NAME          a key (see keymap.h)
//   type TEXT         the characters of TEXT as keys
//   mouse X Y BUTTONS the pointer at physical (X, Y), none/left/right/both
//   shot FILE         the screen as an indexed PNG
//   dump FILE         the editor's state as name: value lines
//   # ...             a comment; blank lines are ignored
#pragma once

#include <string>
#include <vector>

#include "platform/keymap.h"

struct ScriptEvent {
    enum Kind { Key, Mouse, Shot, Dump } kind = Key;
    int line = 0;  // 1-based line of the script
    KeyStroke key;
    int x = 0, y = 0, buttons = 0;
    std::string path;
};

// Parses the whole script; on a bad line returns false with
// "line N: reason" in error and leaves events unspecified.
bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
// Reads and parses a script file; error names the file or the line.
bool load_script(const std::string& path, std::vector<ScriptEvent>& events, std::string& error);
