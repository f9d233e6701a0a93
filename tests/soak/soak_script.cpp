#include "soak/soak_script.h"

#include <cstdio>

namespace soak {
namespace {

// Keys of the main key table and of the menus, as script key names.
const char* const TABLE_KEYS[] = {
    "+", "=", "-", "Shift+=", "Shift+-", "a", "A", "d", "D", "m", "M", "s", "S", "Alt+R", "Ins", "Del",
    "Alt+L", "Alt+S", "Alt+I", "Shift+Alt+I", "Alt+A", "Home", "End", "PgUp", "PgDn", "Shift+PgUp",
    "Shift+PgDn", "Up", "Down", "Left", "Right", "Shift+Up", "Shift+Down", "Shift+Left", "Shift+Right",
    "Enter", "Esc", "Kp2", "Shift+Kp4", "Shift+Kp6", "Shift+Kp8", "_", "F1",
};
const char* const MENU_KEYS[] = {"Alt+F", "Alt+E", "Alt+O", "Alt+H"};
const char* const MENU_MOVES[] = {"Down", "Down", "Up", "Left", "Right", "Home", "End"};
const char* const MENU_ENDS[] = {"Enter", "Enter", "Enter", "Esc", "Alt+F", "Alt+O"};
const char* const ANSWERS[] = {"y", "Y", "n", "N", "Enter", "Esc", "Backspace", "1", "2", "3", "4", "0",
                               "9", "q", "g", "G", "Q", "Space", ".", ":"};
// Keys of the scan browse.
const char* const BROWSE_KEYS[] = {"Left", "Right", "Up", "Down", "Shift+Left", "Shift+Right", "Shift+Up",
                                   "Shift+Down", "Home", "End", "PgUp", "PgDn", "Enter", "Enter",
                                   "Shift+Kp2", "Shift+Kp8", "g", "q", "Esc"};
// Character codes: good ones in rows 88..91, and some just outside.
const char* const CODES[] = {"8801", "8905", "9184", "9185", "9194", "8895", "8800", "9201", "0", "32767",
                             "99999", "8850", "9001"};

struct Gen {
    Random& rng;
    const std::vector<std::string>& files;
    int dump_every;
    Session s;
    int since_dump = 0;
    int dumps = 0;

    void line(const std::string& text, int events) {
        s.lines.push_back(text);
        s.events += events;
        since_dump += events;
        if (dump_every > 0 && since_dump >= dump_every) {
            char name[32];
            std::snprintf(name, sizeof name, "dump state_%04d.txt", dumps++);
            s.lines.push_back(name);
            s.events_at_dump.push_back(s.events);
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
        case 0: file_name(); break;
        case 1: number(); break;
        default: key(rng.pick(ANSWERS)); break;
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
        case 2: click(); break;
        case 3: drag("right", rng.range(1, 6), 20); break;
        case 4: drag("both", rng.range(1, 4), 80); break;
        default:
            drag("left", rng.range(0, 2), 4);
            break;
        }
    }

    void quit() {
        key(rng.pick({"q", "Q", "Alt+F4"}));
        key(rng.pick({"n", "Esc", "y", "N"}));
    }
};

}  // namespace

Session make_session(Random& rng, int events, const std::vector<std::string>& file_names, int dump_every) {
    Gen g{rng, file_names, dump_every, {}, 0, 0};
    g.line("# soak session", 0);
    while (g.s.events < events) {
        const int r = g.rng.below(1000);
        if (r < 330) g.table_key();
        else if (r < 430) g.menu();
        else if (r < 600) g.answer();
        else if (r < 640) g.open_file();
        else if (r < 665) g.save();
        else if (r < 996) g.mouse_action();
        else g.quit();
    }
    // Leave: out of any dialog or menu, then q and no to the save question.
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 4; ++n) g.key("Esc");
        g.key("q");
        g.key("n");
    }
    return g.s;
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
