#include "platform/pointer_queue.h"

void PointerQueue::apply(const Entry& e) {
    device_.x = e.x;
    device_.y = e.y;
    device_.buttons = e.buttons;
}

void PointerQueue::motion(int x, int y, uint32_t ms) {
    if (queue_.empty()) {
        device_.x = x;
        device_.y = y;
        return;
    }
    Entry& last = queue_.back();
    if (!last.change) {
        last.x = x;
        last.y = y;
        last.ms = ms;
        return;
    }
    queue_.push_back({x, y, last.buttons, ms, false});
}

void PointerQueue::buttons(int x, int y, int buttons, uint32_t ms) {
    if (buttons == buttons_after()) {
        motion(x, y, ms);
        return;
    }
    if (queue_.size() >= CAPACITY) {
        apply(queue_.front());
        queue_.pop_front();
    }
    queue_.push_back({x, y, buttons, ms, true});
}

void PointerQueue::deliver(bool pointer_read, uint32_t now) {
    if (pointer_read) {
        if (!read_before_ || now - last_read_ms_ > STALE_MS) {
            // Everything but the last entry that came before the last
            // STALE_MS goes by unseen; the last one leaves the state.
            while (queue_.size() > 1 && now - queue_.front().ms > STALE_MS) {
                apply(queue_.front());
                queue_.pop_front();
            }
        }
        read_before_ = true;
        last_read_ms_ = now;
    }
    while (!queue_.empty() && !queue_.front().change) {
        apply(queue_.front());
        queue_.pop_front();
    }
    if (pointer_read && !queue_.empty()) {
        apply(queue_.front());
        // The motion behind it waits for the next poll: this read sees the
        // change where it was made.
        queue_.pop_front();
    }
}
