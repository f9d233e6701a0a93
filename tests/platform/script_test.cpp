#include <gtest/gtest.h>

#include "platform/script.h"

namespace {

TEST(Script, ParsesEveryKindOfLine) {
    std::vector<ScriptEvent> ev;
    std::string error;
    ASSERT_TRUE(
        parse_script("# start\n\nkey Alt+F\r\n  type a B\nmouse 639 479 both\nshot out dir/a.png\n"
                     "dump  d.txt \nkey Shift+PgDn\n",
                     ev, error))
        << error;
    ASSERT_EQ(ev.size(), 8u);
    EXPECT_EQ(ev[0].kind, ScriptEvent::Key);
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

TEST(Script, UnreadableFileIsAnError) {
    std::vector<ScriptEvent> ev;
    std::string error;
    EXPECT_FALSE(load_script("/nonexistent/glyphed.script", ev, error));
    EXPECT_NE(error.find("/nonexistent/glyphed.script"), std::string::npos);
}

}  // namespace
