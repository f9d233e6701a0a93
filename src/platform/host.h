// What a host (window or headless) provides below the platform services.
#pragma once

enum class PollKind { KeyTest, KeyRead, PointerRead };

class Host {
  public:
    virtual ~Host() = default;
    // Called at every keyboard or pointer poll, before the service answers:
    // pump events, deliver input, present the picture.
    virtual void poll(PollKind kind) = 0;
    // Called after a pointer read has reported the device state.
    virtual void pointer_seen() {}
    // The driver placed the pointer (function 4) at physical (x, y).
    virtual void pointer_moved(int /*x*/, int /*y*/) {}
    virtual void bell() {}
    virtual void video_mode_changed(int /*mode*/) {}
    // A quit signal came: bring up what closing the window brings up (the
    // exit question). False when the host has no such way (headless).
    virtual bool request_quit() { return false; }
};

// The running host; nullptr (tests) means polls deliver nothing.
void set_host(Host* host);
Host* current_host();

// Every keyboard or pointer poll: the observer (the main loop's share of a
// poll: signals, the recovery file), then the host's poll.
void set_poll_observer(void (*observer)());
void host_poll(PollKind kind);
