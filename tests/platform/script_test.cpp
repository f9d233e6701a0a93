/*
 * Checks script reading in two forms. parse_script turns a whole text into a list of events, and
 * its tests pin down key words, coordinates, paths and the line number in each error. Script works
 * on a file: open_file checks it first, then peek shows the current event until pop moves on to
 * the next. A null peek means either the end or a fault, and fault() tells which.
 */
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "platform/script.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

TEST(Script, ParsesEveryKindOfLine) {
    std::vector<ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(
        parse_script("# start\n\nkey Alt+F\r\n  type a B\nmouse 639 479 both\nshot out dir/a.png\n"
                     "dump  d.txt \nkey Shift+PgDn\n",
                     ev, error))
        << error;
    // One for Alt+F, three for "a B", then the mouse, the shot, the dump and Shift+PgDn.
    ASSERT_EQ(ev.size(), 8u);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Key);
    // The high byte is the scan code and the low byte the character, which is 0 with Alt. In the
    // same way 0x1E61 below is scan code 1E with 'a'.
    EXPECT_EQ(ev[0].key.word, 0x2100);
    EXPECT_EQ(ev[0].line, 3);
    // type: one key per character, the space included.
    EXPECT_EQ(ev[1].key.word, 0x1E61);
    EXPECT_EQ(ev[2].key.word, 0x3920);
    EXPECT_EQ(ev[3].key.word, 0x3042);
    EXPECT_TRUE(ev[3].key.shift);
    EXPECT_EQ(ev[3].line, 4);
    EXPECT_EQ(ev[4].kind, ScriptEvent::Mouse);
    EXPECT_EQ(ev[4].x, 639);
    EXPECT_EQ(ev[4].y, 479);
    EXPECT_EQ(ev[4].buttons, 3);
    EXPECT_EQ(ev[5].kind, ScriptEvent::Shot);
    // A path runs to the end of the line, so inner spaces belong to it; the dump path below shows
    // that outer ones are dropped.
    EXPECT_EQ(ev[5].path, "out dir/a.png");
    EXPECT_EQ(ev[6].kind, ScriptEvent::Dump);
    EXPECT_EQ(ev[6].path, "d.txt");
    EXPECT_TRUE(ev[7].key.shift);
}

TEST(Script, BadLinesAreReportedWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"key q\nkey Bogus\n", "line 2: "},
        {"key\n", "line 1: "},
        {"key a b\n", "line 1: "},
        {"# fine\nmouse 1 2\n", "line 2: "},
        {"mouse 640 0 none\n", "line 1: "},
        {"mouse 0 480 none\n", "line 1: "},
        {"mouse -1 0 none\n", "line 1: "},
        {"mouse 1 2 middle\n", "line 1: "},
        {"mouse 1x 2 left\n", "line 1: "},
        {"shot\n", "line 1: "},
        {"dump   \n", "line 1: "},
        {"type\n", "line 1: "},
        {"type \t\n", "line 1: "},
        {"\n\n\nclick 1 2\n", "line 4: "},
        {"Key a\n", "line 1: "},
    };
    for (const auto& [text, prefix] : cases) {
        std::vector<ScriptEvent> ev;
        std::string error;
        EXPECT_FALSE(parse_script(text, ev, error)) << text;
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << text << " -> " << error;
    }
}

TEST(Script, LongLinesAndOddBytesAreRefusedWithoutEchoingThem) {
    std::vector<ScriptEvent> ev;
    std::string error;
    // The five characters of "type " bring the line to exactly MAX_SCRIPT_LINE; the line ending is
    // not counted.
    const std::string longest(MAX_SCRIPT_LINE - 5, 'a');
    EXPECT_TRUE(parse_script("key q\ntype " + longest + "\r\n", ev, error)) << error;
    EXPECT_EQ(ev.size(), longest.size() + 1);

    const std::string over(MAX_SCRIPT_LINE + 1, 'x');
    for (const std::string& line : {"key " + over, "# " + over, "type " + over}) {
        EXPECT_FALSE(parse_script("key q\n" + line + "\nkey Bogus\n", ev, error));
        EXPECT_EQ(error, "line 2: longer than 65536 bytes");
    }
    // A bad key name is quoted short, with control and high bytes escaped.
    EXPECT_FALSE(parse_script("key \x01\xC4\xE3" + std::string(100, 'z') + "\n", ev, error));
    // Of the 103 bytes in the name 40 are quoted: the three escaped ones and 37 of the z's.
    EXPECT_EQ(error,
              "line 1: unknown key name '\\x01\\xC4\\xE3" + std::string(37, 'z') + "' (cut)");
    EXPECT_FALSE(parse_script("type ab\x7F\n", ev, error));
    EXPECT_EQ(error, "line 1: type: no key gives the character '\\x7F'");
    EXPECT_FALSE(parse_script("\x1B[1m\n", ev, error));
    EXPECT_EQ(error, "line 1: unknown command '\\x1B[1m'");
}

class ScriptFile : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = temp_.str(); }
    test_support::TempDir temp_{"glyphed-script-file"};
    std::string dir_;
};

TEST_F(ScriptFile, WhatCannotBeReadIsRefusedByName) {
    const std::string fifo = dir_ + "/fifo";
    // A plain open of a FIFO without a writer would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {dir_ + "/missing.script", "No such file"},
        {dir_, "it is a folder"},
        {fifo, "not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        Script s;
        std::string error;
        EXPECT_FALSE(s.open_file(path, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    headless::write_file(dir_ + "/bad.script", "key a\nmouse 1 2 middle\n");
    Script s;
    std::string error;
    EXPECT_FALSE(s.open_file(dir_ + "/bad.script", error));
    EXPECT_EQ(error, dir_ + "/bad.script: line 2: mouse buttons must be none, left, right or both");
}

// The events come from the file as they are taken, after the check: a file
// changed in between gives its new lines, and a line broken since stops the
// script only when it is reached.
TEST_F(ScriptFile, EventsAreReadWhenTaken) {
    const std::string path = dir_ + "/s.script";
    headless::write_file(path, "type ab\nkey x\nkey y\n");
    Script s;
    std::string error;
    ASSERT_TRUE(s.open_file(path, error)) << error;
    headless::write_file(path, "type ab\nkey z\nkey Bogus\n");
    const std::pair<char, int> expected[] = {{'a', 1}, {'b', 1}, {'z', 2}};
    for (const auto& [character, line] : expected) {
        ASSERT_NE(s.peek(), nullptr);
        EXPECT_EQ(s.peek()->key.word & 0xFF, character);
        EXPECT_EQ(s.peek()->line, line);
        s.pop();
    }
    EXPECT_EQ(s.peek(), nullptr);
    EXPECT_EQ(s.fault(), path + " changed while running: line 3: unknown key name 'Bogus'");
}

// A script of long `type` lines costs about one line of memory, not an
// event per character.
TEST_F(ScriptFile, MemoryStaysFlatOverLongTypeLines) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
#else
    const std::string path = dir_ + "/long.script";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string text(60000, 'k');
        for (int i = 0; i < 40; ++i) out << "type " << text << "\n";
    }
    // Bytes in use before the script is opened, so that the check at the end counts just what
    // reading adds.
    const size_t before = mallinfo2().uordblks;
    Script s;
    std::string error;
    ASSERT_TRUE(s.open_file(path, error)) << error;
    size_t events = 0, peak = 0;
    while (s.peek()) {
        s.pop();
        // Sampled about 585 times over the 2.4 million events. 4096 does not divide 60000, so the
        // samples fall at different places within the lines.
        if (++events % 4096 == 0) peak = std::max(peak, mallinfo2().uordblks);
    }
    EXPECT_EQ(events, 40u * 60000u);
    EXPECT_TRUE(s.fault().empty()) << s.fault();
    // Even one byte kept per event would come to more than twice this limit of 1 MB.
    EXPECT_LT(peak - before, 1u << 20) << "bytes held while reading " << events << " events";
#endif
}

}  // namespace
