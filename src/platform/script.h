// The headless host's script: one event a line.
//   key NAME          a key (see keymap.h)
//   type TEXT         the characters of TEXT as keys
//   mouse X Y BUTTONS the pointer at physical (X, Y), none/left/right/both
//   shot FILE         the screen as an indexed PNG
//   dump FILE         the editor's state as name: value lines
//   # ...             a comment; blank lines are ignored
// A line may hold at most MAX_SCRIPT_LINE bytes.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "platform/keymap.h"

constexpr size_t MAX_SCRIPT_LINE = 64 * 1024;

struct ScriptEvent {
    enum Kind { Key, Mouse, Shot, Dump } kind = Key;
    int line = 0;  // 1-based line of the script
    KeyStroke key;
    int x = 0, y = 0, buttons = 0;
    std::string path;
};

// A script checked whole before anything runs, then read again line by line
// as its events are taken, so only one line is held at a time (a long `type`
// line gives its keys one by one).
class Script {
  public:
    Script() = default;
    Script(Script&&) noexcept = default;
    Script& operator=(Script&&) noexcept = default;

    // Checks the text; false with "line N: reason" in error.
    bool open_text(std::string text, std::string& error);
    // Checks a regular file; false with a reason that names the file.
    bool open_file(const std::string& path, std::string& error);

    // The next event, left in place; nullptr at the end of the script, or
    // when the script can no longer be read (then fault() says why).
    const ScriptEvent* peek();
    void pop();
    const std::string& fault() const { return fault_; }

  private:
    bool fill();

    std::unique_ptr<std::istream> in_;
    std::string name_;  // the file, for messages; empty for a text
    int line_ = 0;      // lines read so far
    std::string typed_;
    size_t typed_next_ = 0;  // next character of a `type` line
    ScriptEvent event_;
    bool have_event_ = false;
    std::string fault_;
};

// Parses the whole script into events (for tests and the fuzzer); on a bad
// line returns false with "line N: reason" in error.
bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);
