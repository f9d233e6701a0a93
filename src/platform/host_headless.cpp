#include "platform/host_headless.h"

#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/png_shot.h"

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> events, DumpWriter dump)
    : events_(std::move(events)), dump_(dump) {}

void HeadlessHost::end(int status, const std::string& message) {
    if (ending_) {
        ending_(status, message);
        return;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(status);
}

void HeadlessHost::pointer_seen() { mouse_seen_ = true; }

// Delivers the next line if the rule lets it go now.
bool HeadlessHost::deliver() {
    const ScriptEvent& ev = events_[next_];
    bool keys_taken = keyboard_empty();
    switch (ev.kind) {
        case ScriptEvent::Key:
            if (!keys_taken) return false;
            keyboard_set_shift_flags(key_flags(ev.key));
            keyboard_push(ev.key.word);
            break;
        case ScriptEvent::Mouse: {
            if (!mouse_seen_) return false;
            MouseDevice& m = mouse_device();
            m.x = ev.x;
            m.y = ev.y;
            m.buttons = ev.buttons;
            mouse_seen_ = !m.present;
            break;
        }
        case ScriptEvent::Shot:
        case ScriptEvent::Dump: {
            if (!keys_taken || !mouse_seen_) return false;
            std::string error;
            if (ev.kind == ScriptEvent::Shot) {
                if (!write_screen_png(ev.path, &error)) {
                    end(2, "line " + std::to_string(ev.line) + ": " + error);
                    return false;
                }
            } else {
                FILE* f = std::fopen(ev.path.c_str(), "w");
                if (!f) {
                    end(2, "line " + std::to_string(ev.line) + ": cannot write " + ev.path);
                    return false;
                }
                if (dump_) dump_(f);
                std::fclose(f);
            }
            break;
        }
    }
    ++next_;
    return true;
}

void HeadlessHost::poll(PollKind /*kind*/) {
    if (wait_check_ && keyboard_empty()) {
        const std::string fault = wait_check_();
        if (!fault.empty()) {
            end(4, "invariant broken at a wait for input: " + fault);
            return;
        }
    }
    if (next_ >= events_.size()) {
        // A poll while a key is still buffered is not waiting yet.
        if (keyboard_empty()) {
            end(3, "script ended while waiting for input");
            return;
        }
    } else if (deliver()) {
        idle_polls_ = 0;
        return;
    }
    if (++idle_polls_ > STALL_LIMIT) {
        std::string where = next_ < events_.size() ? "line " + std::to_string(events_[next_].line)
                                                   : "the end of the script";
        idle_polls_ = 0;
        end(3,
            "script stuck at " + where + " while waiting for input: the editor does not take it");
    }
}
