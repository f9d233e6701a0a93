// Keyboard buffer, console bell, far memory and the launcher's options.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/farmem.h"
#include "platform/keyboard.h"
#include "platform/launch_options.h"

namespace {

// A queued word holds the scan code in its high byte and the character in its low byte. A low byte
// of zero marks an extended key, so 0x4900 reads as 0 and then 0x49, while 0x1E61 reads once, as
// 0x61, 'a'.
TEST(Keyboard, ConsoleReadsExtendedKeysInTwoAndFlushDropsThem) {
    keyboard_reset();
    keyboard_push(0x4900);  // PgUp
    keyboard_push(0x1E61);
    EXPECT_TRUE(console_key_ready());
    EXPECT_EQ(console_read_char(), 0);
    EXPECT_FALSE(keyboard_empty());  // the scan code is still to come
    EXPECT_EQ(console_read_char(), 0x49);
    EXPECT_EQ(console_read_char(), 'a');
    EXPECT_FALSE(console_key_ready());

    keyboard_push(0x5000);
    // Takes only the leading 0 of 0x5000, so 0x50 is still owed when the next key is queued and
    // the flush has both to drop.
    console_read_char();
    keyboard_push(0x1E61);
    console_flush_keys();  // the pending scan code goes too
    EXPECT_TRUE(keyboard_empty());
    EXPECT_FALSE(console_key_ready());
}

// Keys taken in one go while Shift went down and up again (the window's
// queue after a busy moment): each reads with Shift as it was typed, both
// halves of an extended key, through either read.
TEST(Keyboard, EachKeyReadsWithTheShiftItWasTypedWith) {
    keyboard_reset();
    keyboard_set_shift_flags(2);
    keyboard_push(0x0D2B);  // Shift with "+"
    keyboard_push(0x5100);  // Shift with PgDn
    keyboard_set_shift_flags(0);
    keyboard_push(0x0D3D);  // "="
    // Flag 1 counts as Shift just as 2 does. Using the other value here lets the last check tell
    // this key's own flags from those of the first two.
    keyboard_set_shift_flags(1);
    keyboard_push(0x0D2B);
    keyboard_set_shift_flags(0);  // released before any was read
    EXPECT_EQ(console_read_char(), '+');
    EXPECT_TRUE(shift_held());
    EXPECT_EQ(console_read_char(), 0);
    EXPECT_TRUE(shift_held());
    // The live flags change between the halves, yet Shift must still read as held after 0x51,
    // because the state belongs to the key being read.
    keyboard_set_shift_flags(0);  // as a host's poll before the second half
    EXPECT_EQ(console_read_char(), 0x51);
    EXPECT_TRUE(shift_held());
    // This read returns the whole word at once, where the console read would give only '='.
    EXPECT_EQ(bios_read_key(), 0x0D3D);
    EXPECT_FALSE(shift_held());
    EXPECT_EQ(bios_read_key(), 0x0D2B);
    EXPECT_EQ(bios_shift_flags(), 1);
}

// Each EXPECT_DEATH runs its statement in a child process and matches the text against its
// standard error, so both reads start from the same empty buffer.
TEST(KeyboardDeathTest, BlockingReadWithoutAHostStopsInsteadOfHanging) {
    keyboard_reset();
    EXPECT_DEATH(console_read_char(), "no host");
    EXPECT_DEATH(bios_read_key(), "no host");
}

TEST(Console, BellsAreCountedAndNotWritten) {
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    console_set_stream(out);
    // The count runs on across tests, so only the difference is compared: two bells inside the
    // string and one from console_bell make 3.
    long before = console_bell_count();
    console_write("ab\a\ac");
    console_bell();
    console_set_stream(nullptr);
    EXPECT_EQ(console_bell_count() - before, 3);
    std::rewind(out);
    // Zero filled and read one byte short, so the text stays terminated for the string comparison.
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, out), 3u);
    EXPECT_STREQ(text, "abc");
    std::fclose(out);
}

TEST(FarMemory, FailSwitchAffectsOnlyTheNextAllocation) {
    long start = far_blocks_outstanding();
    uint8_t* a = far_alloc(307204);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(far_blocks_outstanding(), start + 1);
    far_fail_next_allocation();
    EXPECT_EQ(far_alloc(16), nullptr);
    // The refused request is not counted, and the next one succeeds, so the switch is used up by a
    // single call.
    EXPECT_EQ(far_blocks_outstanding(), start + 1);
    uint8_t* b = far_alloc(16);
    ASSERT_NE(b, nullptr);
    far_free(a);
    far_free(b);
    far_free(nullptr);
    EXPECT_EQ(far_blocks_outstanding(), start);
}

TEST(LaunchOptions, GoodAndBadCommandLines) {
    LaunchOptions o;
    std::string error;
    const char* good[] = {"glyphed", "--headless", "--script", "s.txt",  "--no-mouse",
                          "--drive", "c=/tmp",     "--drive",  "D=/x y", "--scale",
                          "3",       "--aspect",   "square"};
    ASSERT_TRUE(parse_launch_options(13, good, o, error)) << error;
    EXPECT_TRUE(o.square);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_TRUE(o.no_mouse);
    ASSERT_EQ(o.drives.size(), 2u);
    // The drive letter was given as "c" and is stored in upper case.
    EXPECT_EQ(o.drives[0].first, 'C');
    EXPECT_EQ(o.drives[1].second, "/x y");
    EXPECT_EQ(o.scale, 3);
    const char* normal[] = {"glyphed", "--aspect", "normal"};
    // The same options object is parsed into again; it was left square, so this parse must
    // overwrite that.
    ASSERT_TRUE(parse_launch_options(3, normal, o, error)) << error;
    EXPECT_FALSE(o.square);

    EXPECT_EQ(o.file, "");
    EXPECT_EQ(o.threshold, -1);
    EXPECT_FALSE(o.invert);

    // A start-up file and the picture options.
    const char* with_file[] = {"glyphed", "--threshold", "120", "scan.png", "--invert"};
    ASSERT_TRUE(parse_launch_options(5, with_file, o, error)) << error;
    EXPECT_EQ(o.file, "scan.png");
    EXPECT_EQ(o.threshold, 120);
    EXPECT_TRUE(o.invert);
    const char* otsu[] = {"glyphed", "--threshold", "otsu"};
    ASSERT_TRUE(parse_launch_options(3, otsu, o, error)) << error;
    // The previous parse left 120 here. The word "otsu" yields the same -1 as giving no threshold,
    // while a typed "-1" is refused below.
    EXPECT_EQ(o.threshold, -1);

    // --headless and --script are each refused alone but accepted together above. "Otsu" fails
    // because case matters, and "2x" because the whole value must be a number.
    const std::vector<std::vector<const char*>> bad = {
        {"glyphed", "--bogus"},           {"glyphed", "--headless"},
        {"glyphed", "--script", "s"},     {"glyphed", "--scale"},
        {"glyphed", "--scale", "0"},      {"glyphed", "--scale", "2x"},
        {"glyphed", "--drive", "C"},      {"glyphed", "--drive", "CC=/tmp"},
        {"glyphed", "--drive", "1=/tmp"}, {"glyphed", "a.png", "b.png"},
        {"glyphed", "a.png", "U+4E00"},   {"glyphed", "--threshold", "256"},
        {"glyphed", "--threshold", "-1"}, {"glyphed", "--threshold", "Otsu"},
        {"glyphed", "--aspect", "wide"},  {"glyphed", "--aspect"},
    };
    for (const auto& argv : bad) {
        EXPECT_FALSE(parse_launch_options(static_cast<int>(argv.size()), argv.data(), o, error))
            << argv.back();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
