// The headless host: input comes from a script, pictures go to PNG files.
// Delivery is deterministic: at each keyboard or pointer poll the next line
// is delivered when
//   key:        the keyboard buffer is empty;
//   mouse:      the previous mouse line has been seen by a pointer read
//               (without a mouse driver at once);
//   shot, dump: both of the above hold.
// When the script is exhausted and the editor polls with an empty keyboard
// buffer, the run ends with status 3.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/script.h"

class HeadlessHost : public Host {
  public:
    // Writes the state for "dump" lines; installed by the launcher.
    using DumpWriter = void (*)(FILE* out);

    explicit HeadlessHost(std::vector<ScriptEvent> events, DumpWriter dump = nullptr);

    void poll(PollKind kind) override;
    void pointer_seen() override;

    // How the run ends when the script cannot go on; tests replace the
    // default (message on standard error, then exit) to observe it.
    using Ending = void (*)(int status, const std::string& message);
    void set_ending(Ending ending) { ending_ = ending; }

    // A check run at every poll that finds the keyboard empty, i.e. at every
    // wait for input; a non-empty result ends the run with status 4.
    using WaitCheck = std::string (*)();
    void set_wait_check(WaitCheck check) { wait_check_ = check; }

    size_t next_line_index() const { return next_; }
    bool finished() const { return next_ >= events_.size(); }

    // Polls in a row that deliver nothing before the run is taken as stuck.
    static constexpr long STALL_LIMIT = 2'000'000;

  private:
    bool deliver();
    void end(int status, const std::string& message);

    std::vector<ScriptEvent> events_;
    DumpWriter dump_;
    Ending ending_ = nullptr;
    WaitCheck wait_check_ = nullptr;
    size_t next_ = 0;
    bool mouse_seen_ = true;  // no mouse line delivered yet
    long idle_polls_ = 0;
};
