#include "platform/script.h"

#include <cerrno>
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

struct ButtonName {
    const char* name;
    int buttons;
};
constexpr ButtonName BUTTONS[] = {{"none", 0}, {"left", 1}, {"right", 2}, {"both", 3}};

// One line into events; an empty reason means it was fine.
std::string parse_line(const std::string& raw, int number, std::vector<ScriptEvent>& events) {
    std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return "";
    size_t space = line.find_first_of(" \t");
    std::string command = line.substr(0, space);
    std::string rest =
        space == std::string::npos ? "" : raw.substr(raw.find(command) + command.size() + 1);
    ScriptEvent ev;
    ev.line = number;
    if (command == "key") {
        auto w = words(rest);
        if (w.size() != 1) return "key takes one key name";
        if (!key_from_name(w[0], ev.key)) return "unknown key name '" + w[0] + "'";
        ev.kind = ScriptEvent::Key;
        events.push_back(ev);
        return "";
    }
    if (command == "type") {
        if (rest.empty()) return "type needs a text";
        for (char c : rest) {
            if (!key_from_char(c, ev.key)) return "type: a character that no key gives";
            ev.kind = ScriptEvent::Key;
            events.push_back(ev);
        }
        return "";
    }
    if (command == "mouse") {
        auto w = words(rest);
        if (w.size() != 3) return "mouse takes X Y BUTTONS";
        if (!parse_int(w[0], 0, gfx::WIDTH - 1, ev.x)) return "mouse X must be 0..639";
        if (!parse_int(w[1], 0, gfx::HEIGHT - 1, ev.y)) return "mouse Y must be 0..479";
        ev.buttons = -1;
        for (const ButtonName& b : BUTTONS)
            if (w[2] == b.name) ev.buttons = b.buttons;
        if (ev.buttons < 0) return "mouse buttons must be none, left, right or both";
        ev.kind = ScriptEvent::Mouse;
        events.push_back(ev);
        return "";
    }
    if (command == "shot" || command == "dump") {
        ev.path = trim(rest);
        if (ev.path.empty()) return command + " needs a file name";
        ev.kind = command == "shot" ? ScriptEvent::Shot : ScriptEvent::Dump;
        events.push_back(ev);
        return "";
    }
    return "unknown command '" + command + "'";
}

}  // namespace

bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
    events.clear();
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string reason = parse_line(line, number, events);
        if (!reason.empty()) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

bool load_script(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read script " + path;
        return false;
    }
    if (!parse_script(text.str(), events, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
