// Pointer input between the window's events and the mouse driver's reads.
// The editor polls the driver; keeping only the present state loses a press
// and release that both come between two of its reads (a quick click, a
// touchpad tap). Each button change is queued instead and handed to a read
// of its own, in order, at the position it was made; motion alone is taken
// at any poll, consecutive motions merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/mouse_driver.h"

class PointerQueue {
  public:
    explicit PointerQueue(MouseDevice& device) : device_(device) {}

    // The pointer moved to surface pixel (x, y), at `ms` (milliseconds).
    void motion(int x, int y, uint32_t ms);
    // The buttons became `buttons` with the pointer at (x, y).
    void buttons(int x, int y, int buttons, uint32_t ms);
    // Moves the device on by what a poll may see: every motion at the head
    // of the queue and, at a pointer read, the next button change as well.
    // At a read after a long spell without one (a question waiting for a
    // key, a long command) the changes made before the last STALE_MS are
    // passed over unseen, as the state they left: clicks made while nothing
    // looked at the pointer are not replayed later.
    void deliver(bool pointer_read, uint32_t now);
    bool empty() const { return queue_.empty(); }
    // The buttons once everything queued is delivered.
    int buttons_after() const { return queue_.empty() ? device_.buttons : queue_.back().buttons; }

    static constexpr uint32_t STALE_MS = 500;
    // Beyond this the oldest entries are passed over, as stale ones are.
    static constexpr size_t CAPACITY = 256;

  private:
    struct Entry {
        int x, y, buttons;
        uint32_t ms;
        bool change;  // the buttons differ from those before it
    };
    void apply(const Entry& e);

    MouseDevice& device_;
    std::deque<Entry> queue_;
    uint32_t last_read_ms_ = 0;
    bool read_before_ = false;
};
