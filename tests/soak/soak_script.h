// Random but plausible editor sessions for the soak test: keys of the main
// key table with and without Shift, the menus and their items, answers for
// the dialogs (letters, digits, file names), Esc, and the mouse: moves,
// clicks, right-button drags and two-button bands anywhere on the screen.
// The generator is seeded, so a session is the same on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

// splitmix64: small, fast and the same everywhere.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(int(N))];
    }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[size_t(below(int(items.size())))];
    }

  private:
    uint64_t state_;
};

struct Session {
    std::vector<std::string> lines;  // script lines
    int events = 0;  // input events of the lines (a type line gives one per character)
};

// Input events of one script line.
int line_events(const std::string& line);
// Input events of the first `count` lines.
int events_before(const Session& session, size_t count);
// Drops the line the editor did not take, with the lines of the same sort
// (mouse, or key and type) right behind it, which it would not take either;
// dump lines among them stay. Returns the lines dropped.
int remove_stuck_lines(Session& session, size_t index);

// A session of about `events` input events from the seeded generator.
// File prompts are answered with names from `file_names`; a "dump NAME"
// line is put in every `dump_every` events (names state_0000.txt, ...).
Session make_session(Random& rng, int events, const std::vector<std::string>& file_names,
                     int dump_every);

// The script text of a session.
std::string script_text(const Session& session);

}  // namespace soak
