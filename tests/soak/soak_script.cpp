#include "soak/soak_script.h"

#include <cstdio>

namespace soak {
namespace {

// Keys of the main key table and of the menus, as script key names.
const char* const TABLE_KEYS[] = {
    "+",     "=",    "-",     "Shift+=",   "Shift+-",    "a",           "A",
    "d",     "D",    "m",     "M",         "s",          "S",           "Alt+R",
    "Ins",   "Del",  "Alt+L", "Alt+S",     "Alt+I",      "Shift+Alt+I", "Alt+A",
    "Home",  "End",  "PgUp",  "PgDn",      "Shift+PgUp", "Shift+PgDn",  "Up",
    "Down",  "Left", "Right", "Shift+Up",  "Shift+Down", "Shift+Left",  "Shift+Right",
    "Enter", "Esc",  "Kp2",   "Shift+Kp4", "Shift+Kp6",  "Shift+Kp8",   "_",
    "F1",
};
const char* const MENU_KEYS[] = {"Alt+F", "Alt+E", "Alt+O", "Alt+H"};
const char* const MENU_MOVES[] = {"Down", "Down", "Up", "Left", "Right", "Home", "End"};
const char* const MENU_ENDS[] = {"Enter", "Enter", "Enter", "Esc", "Alt+F", "Alt+O"};
// Answers for the dialogs (q and Q would also leave the editor from its
// main loop; the sessions leave that way rarely, by quit()).
const char* const ANSWERS[] = {"y", "Y", "n", "N", "Enter", "Esc",   "Backspace", "1", "2",  "3",
                               "4", "0", "9", "g", "G",     "Space", ".",         ":", "\\", "x"};
// Keys of the scan browse.
const char* const BROWSE_KEYS[] = {"Left",        "Right",    "Up",         "Down",  "Shift+Left",
                                   "Shift+Right", "Shift+Up", "Shift+Down", "Home",  "End",
                                   "PgUp",        "PgDn",     "Enter",      "Enter", "Shift+Kp2",
                                   "Shift+Kp8",   "g",        "q",          "Esc"};
// Character codes: good ones in rows 88..91, and some just outside.
const char* const CODES[] = {"8801", "8905", "9184",  "9185",  "9194", "8895", "8800",
                             "9201", "0",    "32767", "99999", "8850", "9001"};

struct Gen {
    Random& rng;
    const std::vector<std::string>& files;
    int dump_every;
    Session s;
    int since_dump = 0;
    int dumps = 0;

    // A dump is delivered only once the last mouse line has been read, so
    // one right behind a key line may wait for ever under a prompt that
    // reads only the keyboard; most dumps therefore follow the release of
    // the buttons at the end of a mouse action, the others any line.
    void line(const std::string& text, int events) {
        s.lines.push_back(text);
        s.events += events;
        since_dump += events;
        const bool released = text.rfind("mouse ", 0) == 0 && text.size() > 5 &&
                              text.compare(text.size() - 5, 5, " none") == 0;
        if (dump_every > 0 && since_dump >= dump_every &&
            (released || since_dump >= 4 * dump_every)) {
            char name[32];
            std::snprintf(name, sizeof name, "dump state_%04d.txt", dumps++);
            s.lines.push_back(name);
            since_dump = 0;
        }
    }
    void key(const std::string& name) { line("key " + name, 1); }
    void type(const std::string& text) { line("type " + text, int(text.size())); }
    void mouse(int x, int y, const char* buttons) {
        line("mouse " + std::to_string(x) + " " + std::to_string(y) + " " + buttons, 1);
    }

    // Anywhere on the screen, more often in the work area, where the points are.
    void point(int& x, int& y) {
        const int where = rng.below(10);
        if (where < 6) {
            x = rng.range(1, 510);
            y = rng.range(41, 478);
        } else if (where < 8) {
            x = rng.range(0, 639);
            y = rng.range(0, 479);
        } else if (where == 8) {  // the menu bar and its titles
            x = rng.range(0, 639);
            y = rng.range(0, 15);
        } else {  // the side panel and the restore button
            x = rng.range(512, 639);
            y = rng.range(168, 479);
        }
    }
    // A position near (x, y), kept on the screen.
    void near(int& x, int& y, int step) {
        x += rng.range(-step, step);
        y += rng.range(-step, step);
        x = x < 0 ? 0 : x > 639 ? 639 : x;
        y = y < 0 ? 0 : y > 479 ? 479 : y;
    }

    void file_name() {
        type(rng.pick(files));
        key("Enter");
    }
    void number() {
        if (rng.chance(50)) {
            type(rng.pick(CODES));
        } else {
            type(std::to_string(rng.range(0, 5)));
        }
        key(rng.chance(85) ? "Enter" : "Esc");
    }

    void table_key() { key(rng.pick(TABLE_KEYS)); }

    void menu() {
        key(rng.pick(MENU_KEYS));
        for (int n = rng.below(5); n > 0; --n) key(rng.pick(MENU_MOVES));
        key(rng.pick(MENU_ENDS));
    }

    void answer() {
        switch (rng.below(4)) {
            case 0:
                file_name();
                break;
            case 1:
                number();
                break;
            default:
                key(rng.pick(ANSWERS));
                break;
        }
    }

    // The file menu's open items, with the questions that follow them.
    void open_file() {
        key("Alt+F");
        const bool image = rng.chance(50);
        key(image ? "Home" : "Down");
        if (rng.chance(60)) key(rng.pick(ANSWERS));  // the save question, if one comes
        key("Enter");
        if (rng.chance(30)) key("n");
        file_name();
        if (rng.chance(15)) file_name();  // the not-found prompt
        if (image) {
            for (int n = rng.below(25); n > 0; --n) key(rng.pick(BROWSE_KEYS));
            key(rng.chance(70) ? "g" : "Esc");
            type(rng.chance(50) ? "1" : "2");  // the curve question
            key("Enter");
        }
    }

    void save() {
        key("Alt+F");
        key("Down");
        key("Down");
        key("Enter");
        number();  // typeface
        number();  // character code
    }

    void click() {
        int x, y;
        point(x, y);
        mouse(x, y, "none");
        mouse(x, y, "left");
        mouse(x, y, "none");
    }
    void drag(const char* buttons, int steps, int step) {
        int x, y;
        point(x, y);
        mouse(x, y, "none");
        mouse(x, y, buttons);
        for (int n = steps; n > 0; --n) {
            near(x, y, step);
            mouse(x, y, buttons);
        }
        if (rng.chance(10)) key(rng.pick(TABLE_KEYS));  // a key while a button is held
        mouse(x, y, "none");
        if (std::string(buttons) == "both") {
            // A band waits for one button to decide: left deletes, right cancels.
            const char* decide = rng.chance(60) ? "left" : "right";
            mouse(x, y, decide);
            mouse(x, y, "none");
        }
    }
    void mouse_action() {
        // Esc first, most of the time: a prompt that reads only the keyboard
        // would never take a mouse line.
        if (rng.chance(85)) {
            key("Esc");
            key("Esc");
        }
        switch (rng.below(6)) {
            case 0:
            case 1: {
                int x, y;
                point(x, y);
                mouse(x, y, "none");
                break;
            }
            case 2:
                click();
                break;
            case 3:
                drag("right", rng.range(1, 6), 20);
                break;
            case 4:
                drag("both", rng.range(1, 4), 80);
                break;
            default:
                drag("left", rng.range(0, 2), 4);
                break;
        }
    }

    // Many points added in a row, towards the contour's point limit, or
    // deleted in a row, down to the last point.
    void burst() {
        const bool grow = rng.chance(60);
        key(grow ? "Ins" : "Del");
        for (int n = rng.range(10, grow ? 350 : 60); n > 0; --n) {
            if (rng.chance(15)) key(rng.pick({"PgDn", "Shift+PgDn", "PgUp", "Right", "Down"}));
            key("Enter");
        }
    }

    void quit() {
        key(rng.pick({"q", "Q", "Alt+F4"}));
        key(rng.pick({"n", "Esc", "y", "N"}));
    }
};

}  // namespace

Session make_session(Random& rng, int events, const std::vector<std::string>& file_names,
                     int dump_every) {
    Gen g{rng, file_names, dump_every, {}, 0, 0};
    g.line("# soak session", 0);
    while (g.s.events < events) {
        const int r = g.rng.below(1000);
        if (r < 330)
            g.table_key();
        else if (r < 430)
            g.menu();
        else if (r < 600)
            g.answer();
        else if (r < 640)
            g.open_file();
        else if (r < 665)
            g.save();
        else if (r < 680)
            g.burst();
        else if (r < 998)
            g.mouse_action();
        else
            g.quit();
    }
    // Leave: out of any dialog or menu, then q and no to the save question.
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 4; ++n) g.key("Esc");
        g.key("q");
        g.key("n");
    }
    return g.s;
}

int line_events(const std::string& line) {
    if (line.rfind("key ", 0) == 0 || line.rfind("mouse ", 0) == 0) return 1;
    if (line.rfind("type ", 0) == 0) return int(line.size()) - 5;
    return 0;
}

int events_before(const Session& session, size_t count) {
    int events = 0;
    for (size_t i = 0; i < count && i < session.lines.size(); ++i)
        events += line_events(session.lines[i]);
    return events;
}

namespace {
enum class LineSort { Mouse, Key, Other };
LineSort sort_of(const std::string& line) {
    if (line.rfind("mouse ", 0) == 0) return LineSort::Mouse;
    if (line.rfind("key ", 0) == 0 || line.rfind("type ", 0) == 0) return LineSort::Key;
    return LineSort::Other;
}
}  // namespace

int remove_stuck_lines(Session& session, size_t index) {
    std::vector<std::string>& lines = session.lines;
    if (index >= lines.size()) return 0;
    const LineSort sort = sort_of(lines[index]);
    session.events -= line_events(lines[index]);
    lines.erase(lines.begin() + long(index));
    int dropped = 1;
    if (sort == LineSort::Other) return dropped;  // a dump goes alone
    for (size_t i = index; i < lines.size();) {
        const LineSort here = sort_of(lines[i]);
        if (here == LineSort::Other) {
            ++i;  // a dump behind it is kept
        } else if (here == sort) {
            session.events -= line_events(lines[i]);
            lines.erase(lines.begin() + long(i));
            ++dropped;
        } else {
            break;
        }
    }
    return dropped;
}

std::string script_text(const Session& session) {
    std::string text;
    for (const std::string& l : session.lines) {
        text += l;
        text += '\n';
    }
    return text;
}

}  // namespace soak
