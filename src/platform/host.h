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
};

// The running host; nullptr (tests) means polls deliver nothing.
void set_host(Host* host);
Host* current_host();
