/*
 * Turns script text into key, mouse, shot and dump events in two passes over one stream. Opening
 * runs each line through parse_line and keeps nothing, so a bad line is reported before the first
 * event is given. Then the stream is rewound, and fill parses further lines whenever peek or pop
 * needs an event, holding it in event_ until pop releases it. A type line stays in typed_ and
 * gives one key for each fill. The end of the input drops the stream; a line failing in the second
 * pass sets fault_ and ends the events.
 */
#include "platform/script.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/surface.h"

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool parse_int(const std::string& s, int lo, int hi, int& out) {
    // At most six characters, sign included, so stoi below cannot overflow an int. A lone "-" is
    // refused, as is "+5"; "007" passes as 7.
    if (s.empty() || s.size() > 6) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return false;
    int v = std::stoi(s);
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Script text quoted in a message: printable ASCII as it is, other bytes
// (and the backslash) escaped, and cut after a few dozen bytes.
std::string quoted(const std::string& s) {
    constexpr size_t SHOWN = 40;
    std::string out = "'";
    for (size_t i = 0; i < s.size() && i < SHOWN; ++i) {
        // Taken as unsigned, so a byte such as 0xE9 prints as \xE9 and not as a sign-extended int.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            // Four characters, the backslash, the x and two hex digits, and the closing zero.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "'";
    if (s.size() > SHOWN) out += " (cut)";
    return out;
}

struct ButtonName {
    const char* name;
    int buttons;
};
constexpr ButtonName BUTTONS[] = {{"none", 0}, {"left", 1}, {"right", 2}, {"both", 3}};

// What one line holds: nothing, one event, or (a `type` line) the keys of
// raw from `typed_from` on, all of them checked.
struct ParsedLine {
    // Typed is apart from One because such a line stands for several events; event then lacks its
    // final key, which fill sets.
    enum { Nothing, One, Typed } what = Nothing;
    ScriptEvent event;
    size_t typed_from = 0;
};

// One line; an empty reason means it was fine.
std::string parse_line(const std::string& raw, int number, ParsedLine& out) {
    out = ParsedLine{};
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return "";
    size_t space = line.find_first_of(" \t");
    std::string command = line.substr(0, space);
    // Counted in raw, not in the trimmed line, so that blanks at the end of a type text survive as
    // keys. Only blanks can stand before the command, so find meets the command itself first. For
    // "  type  hi " the command starts at 2, rest_at is 2 + 4 + 1 = 7 and rest is " hi ": one
    // separator is dropped, the other blanks are typed.
    size_t rest_at = raw.find(command) + command.size() + 1;
    std::string rest = space == std::string::npos ? "" : raw.substr(rest_at);
    ScriptEvent& ev = out.event;
    ev.line = number;
    if (command == "key") {
        auto w = words(rest);
        if (w.size() != 1) return "key takes one key name";
        if (!key_from_name(w[0], ev.key)) return "unknown key name " + quoted(w[0]);
        ev.kind = ScriptEvent::Key;
        out.what = ParsedLine::One;
        return "";
    }
    if (command == "type") {
        if (rest.empty()) return "type needs a text";
        // Each character is tried now so that fill can ignore the result later. This leaves the
        // last character's key in ev.key; fill replaces it with the first one's.
        for (char c : rest)
            if (!key_from_char(c, ev.key))
                return "type: no key gives the character " + quoted(std::string(1, c));
        ev.kind = ScriptEvent::Key;
        out.what = ParsedLine::Typed;
        out.typed_from = rest_at;
        return "";
    }
    if (command == "mouse") {
        auto w = words(rest);
        if (w.size() != 3) return "mouse takes X Y BUTTONS";
        // The messages spell the limits out, so they have to change along with gfx::WIDTH and
        // gfx::HEIGHT.
        if (!parse_int(w[0], 0, gfx::WIDTH - 1, ev.x)) return "mouse X must be 0..639";
        if (!parse_int(w[1], 0, gfx::HEIGHT - 1, ev.y)) return "mouse Y must be 0..479";
        // -1 marks a word not found in BUTTONS, since 0 already means none.
        ev.buttons = -1;
        for (const ButtonName& b : BUTTONS)
            if (w[2] == b.name) ev.buttons = b.buttons;
        if (ev.buttons < 0) return "mouse buttons must be none, left, right or both";
        ev.kind = ScriptEvent::Mouse;
        out.what = ParsedLine::One;
        return "";
    }
    if (command == "shot" || command == "dump") {
        // The whole rest of the line is the name, so it may hold blanks inside, but not at its
        // ends.
        ev.path = trim(rest);
        if (ev.path.empty()) return command + " needs a file name";
        ev.kind = command == "shot" ? ScriptEvent::Shot : ScriptEvent::Dump;
        out.what = ParsedLine::One;
        return "";
    }
    return "unknown command " + quoted(command);
}

// Reads the next line into line (without its end, a CR before the newline
// dropped); false at the end of the input. A line over the limit is not
// kept whole: long_line is set and the rest of it skipped.
bool read_line(std::istream& in, std::string& line, bool& long_line) {
    line.clear();
    long_line = false;
    // Bytes come straight from the buffer, so the stream's own state flags tell nothing about the
    // end; the returned any does.
    std::streambuf* sb = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        // Set before the newline test: an empty line still counts as a line, and so does a last
        // line without a newline.
        any = true;
        if (c == '\n') break;
        // One byte more than the limit is kept, as it may be the CR of a line of exactly
        // MAX_SCRIPT_LINE bytes. Once the CR is dropped, the length is tested again below.
        if (line.size() <= MAX_SCRIPT_LINE)
            line.push_back(static_cast<char>(c));
        else
            long_line = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > MAX_SCRIPT_LINE) long_line = true;
    return any;
}

std::string too_long(int number) {
    return "line " + std::to_string(number) + ": longer than " + std::to_string(MAX_SCRIPT_LINE) +
           " bytes";
}

// The first pass: every line checked, nothing kept.
bool check_all(std::istream& in, std::string& error) {
    std::string line;
    bool long_line = false;
    ParsedLine parsed;
    for (int number = 1; read_line(in, line, long_line); ++number) {
        if (long_line) {
            error = too_long(number);
            return false;
        }
        std::string reason = parse_line(line, number, parsed);
        if (!reason.empty()) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

}  // namespace

bool Script::open_text(std::string text, std::string& error) {
    auto in = std::make_unique<std::istringstream>(std::move(text));
    // The old script is replaced only after this check, so a failed open leaves it as it was.
    if (!check_all(*in, error)) return false;
    in->clear();
    in->seekg(0);
    *this = Script{};
    in_ = std::move(in);
    return true;
}

bool Script::open_file(const std::string& path, std::string& error) {
    struct stat sb;
    // The kind is tested before the open, because opening a FIFO for reading would wait for a
    // writer.
    if (stat(path.c_str(), &sb) != 0) {
        error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(sb.st_mode)) {
        error = "cannot read script " + path + ": it is a folder";
        return false;
    }
    if (!S_ISREG(sb.st_mode)) {
        error = "cannot read script " + path + ": not a regular file";
        return false;
    }
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*in) {
        error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!check_all(*in, error)) {
        error = path + ": " + error;
        return false;
    }
    in->clear();
    in->seekg(0);
    // The second pass needs the file from its start, so one that cannot be rewound is refused
    // here, before any event is given.
    if (!*in) {
        error = "cannot read script " + path + " again";
        return false;
    }
    *this = Script{};
    in_ = std::move(in);
    name_ = path;
    return true;
}

// Reads lines until one gives an event.
bool Script::fill() {
    if (have_event_) return true;
    if (!in_ || !fault_.empty()) return false;
    if (typed_next_ < typed_.size()) {
        // Only the key changes; kind and line stay from the first key, so "type ab" gives two Key
        // events with the same line number.
        key_from_char(typed_[typed_next_++], event_.key);
        have_event_ = true;
        return true;
    }
    std::string line;
    bool long_line = false;
    ParsedLine parsed;
    while (read_line(*in_, line, long_line)) {
        ++line_;
        // The file was checked; a line that fails now was changed since.
        std::string reason = long_line ? too_long(line_) : "";
        if (reason.empty()) {
            reason = parse_line(line, line_, parsed);
            if (!reason.empty()) reason = "line " + std::to_string(line_) + ": " + reason;
        }
        if (!reason.empty()) {
            fault_ = (name_.empty() ? "" : name_ + " changed while running: ") + reason;
            return false;
        }
        if (parsed.what == ParsedLine::Nothing) continue;
        event_ = parsed.event;
        if (parsed.what == ParsedLine::Typed) {
            typed_ = std::move(line);
            typed_next_ = parsed.typed_from;
            // parse_line refuses an empty text, so there is a first character at typed_from.
            key_from_char(typed_[typed_next_++], event_.key);
        } else {
            typed_.clear();
            typed_next_ = 0;
        }
        have_event_ = true;
        return true;
    }
    // With in_ empty, later calls return false at once and do not read again.
    in_.reset();
    return false;
}

const ScriptEvent* Script::peek() { return fill() ? &event_ : nullptr; }

void Script::pop() {
    // Calling fill first lets pop without a peek skip the next event; at the end it does nothing.
    if (fill()) have_event_ = false;
}

bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
    events.clear();
    Script script;
    if (!script.open_text(text, error)) return false;
    while (const ScriptEvent* ev = script.peek()) {
        // Copied before the pop, as the pointer leads to event_, which the next fill overwrites.
        events.push_back(*ev);
        script.pop();
    }
    return true;
}
