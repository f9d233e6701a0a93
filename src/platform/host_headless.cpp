/*
 * Each poll that counts as a wait offers the script's next event to deliver, which feeds the
 * keyboard or mouse device or writes a picture or dump; the event is popped only once deliver
 * accepts it. pointer_seen leaves the snapshot that at_wait later compares with. Failures go
 * through end, which comes back when an ending is installed, so its callers return right after it.
 */
#include "platform/host_headless.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/checked_open.h"
#include "platform/png_shot.h"

HeadlessHost::HeadlessHost(Script script, DumpWriter dump)
    : script_(std::move(script)), dump_(dump), last_read_(pointer_state()) {}

void HeadlessHost::end(int status, const std::string& message) {
    if (ending_) {
        ending_(status, message);
        return;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "glyphed: %s\n", message.c_str());
    std::exit(status);
}

HeadlessHost::PointerState HeadlessHost::pointer_state() {
    return {mouse_driver_x(), mouse_driver_y(), mouse_device().buttons, mouse_driver_calls()};
}

void HeadlessHost::pointer_seen() {
    mouse_seen_ = true;
    last_read_ = pointer_state();
}

bool HeadlessHost::at_wait(PollKind kind) const {
    if (kind == PollKind::PointerRead) return pointer_state() == last_read_;
    return keyboard_empty();
}

// Delivers ev if the rule lets it go at this wait.
bool HeadlessHost::deliver(const ScriptEvent& ev) {
    const bool keys_taken = keyboard_empty();
    switch (ev.kind) {
        case ScriptEvent::Key:
            // A pointer read can be a wait while keys are still buffered; the key then stays at
            // the head of the script.
            if (!keys_taken) return false;
            keyboard_set_shift_flags(key_flags(ev.key));
            keyboard_push(ev.key.word);
            return true;
        case ScriptEvent::Mouse: {
            if (!mouse_seen_) return false;
            MouseDevice& m = mouse_device();
            m.x = ev.x;
            m.y = ev.y;
            m.buttons = ev.buttons;
            // With a driver present, the next mouse line is held until pointer_seen, so a press
            // (buttons 1) and a release (buttons 0) cannot merge into one read. Without one the
            // flag stays true, or the script would block.
            mouse_seen_ = !m.present;
            return true;
        }
        case ScriptEvent::Shot:
        case ScriptEvent::Dump:
            break;
    }
    if (!keys_taken || !mouse_seen_) return false;
    const std::string where = "line " + std::to_string(ev.line) + ": ";
    std::string error;
    if (ev.kind == ScriptEvent::Shot) {
        if (!write_screen_png(ev.path, &error)) {
            end(2, where + error);
            return false;
        }
        return true;
    }
    FILE* f = create_checked(ev.path, error);
    if (!f) {
        end(2, where + "cannot write dump " + ev.path + ": " + error);
        return false;
    }
    if (dump_) dump_(f);
    // Taken before fclose, which ends the stream's life and may overwrite errno.
    const bool failed = std::ferror(f) != 0;
    const int saved = errno;
    if (std::fclose(f) != 0 || failed) {
        end(2,
            where + "cannot write dump " + ev.path + ": " + std::strerror(failed ? saved : errno));
        return false;
    }
    return true;
}

void HeadlessHost::poll(PollKind kind) {
    if (at_wait(kind)) {
        // A pointer wait may still have keys buffered, so the check is put off until they are
        // taken.
        if (wait_check_ && keyboard_empty()) {
            const std::string fault = wait_check_();
            if (!fault.empty()) {
                end(4, "invariant broken at a wait for input: " + fault);
                return;
            }
        }
        const ScriptEvent* ev = script_.peek();
        if (!ev) {
            // Looked at only when no event is left, so the events ahead of the fault are still
            // played.
            if (!script_.fault().empty()) {
                end(2, script_.fault());
                return;
            }
            // A wait with a key still buffered is not waiting for the user yet.
            if (keyboard_empty()) {
                end(3, "script ended while waiting for input");
                return;
            }
        } else if (deliver(*ev)) {
            script_.pop();
            ++taken_;
            idle_polls_ = 0;
            return;
        }
    }
    // Counted at every poll, so a loop that never waits is caught too.
    if (++idle_polls_ > STALL_LIMIT) {
        const ScriptEvent* next = script_.peek();
        std::string where = next ? "line " + std::to_string(next->line) : "the end of the script";
        // Restarted so that an ending that returns is not called again at every following poll.
        idle_polls_ = 0;
        end(3,
            "script stuck at " + where + " while waiting for input: the editor does not take it");
    }
}
