// The headless host: input comes from a script, pictures go to PNG files.
// A line is taken only when the editor waits for input, so everything before
// it has been handled:
//   - a keyboard poll that finds the buffer empty is a wait (the second read
//     of an extended key is not: its command has not run yet);
//   - a pointer read is a wait when nothing changed since the last one: the
//     same position and buttons, and no other driver call in between (a
//     gesture that sets limits or moves the pointer and reads again is still
//     busy, so it reads the line it already has).
// At a wait the next line goes when
//   key:        (always: the buffer is empty at every wait that takes it);
//   mouse:      the previous mouse line has been seen by a pointer read
//               (without a mouse driver at once);
//   shot, dump: the keyboard buffer is empty and the last mouse line seen.
// When the script is exhausted and the editor waits, the run ends with
// status 3.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host.h"
#include "platform/script.h"

class HeadlessHost : public Host {
  public:
    // Writes the state for "dump" lines; installed by the launcher.
    using DumpWriter = void (*)(FILE* out);

    explicit HeadlessHost(Script script, DumpWriter dump = nullptr);

    void poll(PollKind kind) override;
    void pointer_seen() override;

    // How the run ends when the script cannot go on; tests replace the
    // default (message on standard error after "glyphed: ", then exit) to
    // observe it.
    using Ending = void (*)(int status, const std::string& message);
    void set_ending(Ending ending) { ending_ = ending; }

    // A check run at every wait for input that finds the keyboard empty; a
    // non-empty result ends the run with status 4.
    using WaitCheck = std::string (*)();
    void set_wait_check(WaitCheck check) { wait_check_ = check; }

    // Events taken so far.
    size_t next_line_index() const { return taken_; }
    bool finished() { return script_.peek() == nullptr; }

    // Polls in a row that deliver nothing before the run is taken as stuck.
    static constexpr long STALL_LIMIT = 2'000'000;

  private:
    struct PointerState {
        int x = -1, y = -1, buttons = -1;
        uint64_t driver_calls = 0;
        bool operator==(const PointerState&) const = default;
    };
    static PointerState pointer_state();
    bool at_wait(PollKind kind) const;
    bool deliver(const ScriptEvent& ev);
    void end(int status, const std::string& message);

    Script script_;
    DumpWriter dump_;
    Ending ending_ = nullptr;
    WaitCheck wait_check_ = nullptr;
    size_t taken_ = 0;
    bool mouse_seen_ = true;  // no mouse line delivered yet
    PointerState last_read_;  // as the last pointer read reported it
    long idle_polls_ = 0;
};
