// The queue between the window's pointer events and the driver's reads, on
// its own clock: changes made while nothing read the pointer for long are
// passed over, and a full queue gives up its oldest changes.
#include <gtest/gtest.h>

#include "platform/pointer_queue.h"

namespace {

TEST(PointerQueue, ClicksMadeWhileNothingReadThePointerAreNotReplayed) {
    MouseDevice device;
    PointerQueue q(device);
    q.deliver(true, 1000);
    // A click while a question waits for a key, then a read 2 s later: the
    // click is gone, the state it left is there.
    q.buttons(5, 6, 1, 1100);
    q.buttons(5, 6, 0, 1150);
    q.deliver(true, 3000);
    EXPECT_EQ(device.buttons, 0);
    EXPECT_TRUE(q.empty());
    // A button still held from then is seen held; a click just made is seen.
    q.buttons(7, 8, 2, 3050);
    q.deliver(false, 4000);
    EXPECT_EQ(device.buttons, 0);  // keyboard polls take no change
    q.deliver(true, 4000);
    EXPECT_EQ(device.buttons, 2);
    q.buttons(7, 8, 0, 4010);
    q.buttons(9, 9, 1, 4020);
    q.buttons(9, 9, 0, 4030);
    for (int want : {0, 1, 0}) {
        q.deliver(true, 4040);
        EXPECT_EQ(device.buttons, want);
    }
}

TEST(PointerQueue, AFullQueueGivesUpItsOldestChanges) {
    MouseDevice device;
    PointerQueue q(device);
    q.deliver(true, 0);
    const int clicks = int(PointerQueue::CAPACITY);  // twice as many changes as it holds
    for (int i = 0; i < clicks; ++i) {
        q.buttons(i, 0, 1, 10);
        q.buttons(i, 0, 0, 10);
    }
    int reads = 0;
    for (; !q.empty(); ++reads) q.deliver(true, 20);
    EXPECT_EQ(reads, int(PointerQueue::CAPACITY));
    EXPECT_EQ(device.x, clicks - 1);
    EXPECT_EQ(device.buttons, 0);
}

}  // namespace
