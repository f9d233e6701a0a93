// The whole editor, driven from the fuzz input as from a user: each input is
// a session of keys, typed file names and mouse actions, run from start-up
// to the exit. At every wait for input the state's invariants are checked,
// and after the main loop every saved screen must be given back and the
// pointer shown.
//
// Input, event by event:
//   0..159    a key of KEYS (index modulo its size)
//   160..191  a file name of the session folder typed, then Enter
//   192..255  the pointer: buttons = byte & 3, then x and y bytes
// (editor_events.h).
// An event the editor does not take for a while (a mouse event while a prompt
// reads only the keyboard, a key while a band waits for a click) is dropped.
// After the input a closing sequence (Esc, clicks, q, n) ends the run; a run
// that still does not end is stopped without a verdict.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editor.h"
#include "core/invariants.h"
#include "fuzz/editor_events.h"
#include "fuzz/fuzz_support.h"
#include "input/key_codes.h"
#include "model/model.h"
#include "platform/console.h"
#include "platform/farmem.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/keymap.h"
#include "platform/mouse_driver.h"
#include "soak/soak_files.h"

namespace {

using editor_events::KEY_COUNT;
using editor_events::KEYS;

struct Stop {};  // thrown out of a poll to end a run that does not end

std::vector<std::string> file_names;
std::vector<KeyStroke> key_strokes;

struct Event {
    bool mouse = false;
    KeyStroke key;
    int x = 0, y = 0, buttons = 0;
};

class FuzzHost : public Host {
  public:
    FuzzHost(const uint8_t* data, size_t size, long saved_before) : saved_before_(saved_before) {
        decode(data, size);
    }

    void poll(PollKind) override {
        if (++polls_ > MAX_POLLS) throw Stop{};
        if (keyboard_empty()) {
            // The editor waits for input here.
            const std::string fault = check_wait_invariants(saved_before_);
            if (!fault.empty()) {
                std::fprintf(stderr, "invariant at a wait for input: %s\n", fault.c_str());
                std::abort();
            }
        }
        if (events_.empty()) close_run();
        if (events_.empty()) return;
        const Event& e = events_.front();
        const bool can = e.mouse ? mouse_seen_ : keyboard_empty();
        if (!can) {
            if (++idle_ > IDLE_LIMIT) {
                events_.pop_front();
                idle_ = 0;
            }
            return;
        }
        idle_ = 0;
        if (e.mouse) {
            MouseDevice& m = mouse_device();
            m.x = e.x;
            m.y = e.y;
            m.buttons = e.buttons;
            mouse_seen_ = false;
        } else {
            keyboard_set_shift_flags(key_flags(e.key));
            keyboard_push(e.key.word);
        }
        events_.pop_front();
    }
    void pointer_seen() override { mouse_seen_ = true; }

  private:
    static constexpr long MAX_POLLS = 400000;
    static constexpr int IDLE_LIMIT = 2000;
    static constexpr int CLOSING_ROUNDS = 6;

    void key(const char* name) {
        Event e;
        if (!key_from_name(name, e.key)) std::abort();
        events_.push_back(e);
    }
    void mouse(int x, int y, int buttons) {
        Event e;
        e.mouse = true;
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        events_.push_back(e);
    }
    void decode(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            const uint8_t b = data[i];
            if (b < 160) {
                Event e;
                e.key = key_strokes[size_t(b % KEY_COUNT)];
                events_.push_back(e);
            } else if (b < 192) {
                for (char c : file_names[size_t(b - 160) % file_names.size()]) {
                    Event e;
                    if (key_from_char(c, e.key)) events_.push_back(e);
                }
                key("Enter");
            } else if (i + 2 < size) {
                mouse(data[i + 1] * 640 / 256, data[i + 2] * 480 / 256, b & 3);
                i += 2;
            }
        }
    }
    // Out of dialogs, menus, bands and drags, then q and no to the question.
    void close_run() {
        if (closing_++ >= CLOSING_ROUNDS) throw Stop{};
        key("Esc");
        key("Esc");
        mouse(300, 200, 0);
        mouse(300, 200, 2);
        mouse(300, 200, 0);
        key("Esc");
        key("q");
        key("n");
    }

    std::deque<Event> events_;
    long saved_before_;
    long polls_ = 0;
    int idle_ = 0;
    int closing_ = 0;
    bool mouse_seen_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/dev/shm/glyphed-fuzz-editor-XXXXXX";
    char fallback[] = "/tmp/glyphed-fuzz-editor-XXXXXX";
    const char* made = mkdtemp(dir);
    if (!made) made = mkdtemp(fallback);
    if (!made) std::abort();
    file_names = soak::write_session_files(made);
    files_map_drive('C', made);
    static std::string session_dir = made;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(session_dir, ec);
    });
    for (const char* name : KEYS) {
        KeyStroke k;
        if (!key_from_name(name, k)) std::abort();
        key_strokes.push_back(k);
    }
    // The tracing diagnostic and the like go nowhere.
    console_set_stream(std::fopen("/dev/null", "w"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_model();
    keyboard_reset();
    mouse_driver_reset_state();
    // A run stopped earlier left its saved screens counted.
    const long saved_before = far_blocks_outstanding();
    FuzzHost host(data, size, saved_before);
    set_host(&host);
    try {
        run_editor();
        const std::string fault = check_exit_invariants(saved_before);
        if (!fault.empty()) {
            std::fprintf(stderr, "invariant after the main loop: %s\n", fault.c_str());
            std::abort();
        }
    } catch (const Stop&) {
        // Stopped inside a dialog or a menu: their saved screens stay behind.
    }
    set_host(nullptr);
    return 0;
}
