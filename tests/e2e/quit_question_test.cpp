// Leaving after an open of a glyph whose rebuild stores several outlines and
// a save of the library: when nothing is left unsaved, q ends the run
// without a question. A question would wait for an answer the script never
// gives (status 3).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fontfile/definition.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

// The save of the file menu at typeface 1, code 8801, its message closed.
const std::string SAVE =
    "key Alt+F\nkey Down\nkey Down\nkey Enter\nkey Enter\ntype 8801\n"
    "key Enter\nkey Enter\n";

TEST(QuitQuestion, NothingUnsavedAfterAnOpenAsksNothing) {
    test_support::TempDir temp{"glyphed-quit"};
    const std::string dir = temp.str();
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(std::system(("mkdir -p '" + dir +
                           "/fonts' && cp " GLYPHED_SOURCE_DIR "/examples/busy.dm '" + dir + "'")
                              .c_str()),
              0);
    FILE* f = std::fopen((dir + "/kelm.def").c_str(), "wb");
    ASSERT_TRUE(f && write_definition_file(f, "c:\\fonts"));
    std::fclose(f);

    struct Case {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"open, save", SAVE},
        {"open, store slot 1 unchanged, save", "key s\nkey Enter\n" + SAVE},
        {"open, save, walk the glyph and the library",
         SAVE + "key Shift+=\nkey Shift+=\nkey =\nkey -\n"},
        {"open, save, move a point, restore", SAVE + "key Up\nkey Alt+R\n"},
        {"open, delete slot 1, save", "key d\nkey y\nkey Enter\n" + SAVE},
        {"open, save, open again, save",
         SAVE + "key Alt+F\nkey Down\nkey Enter\n" + "type busy.dm\nkey Enter\n" + SAVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((dir + "/fonts/foutline.e00").c_str());
        const auto r =
            headless::run_script(c.keys + "dump d.txt\nkey q\n", {dir + "/busy.dm"}, dir, 60);
        EXPECT_EQ(r.status, 0) << r.err;
        const auto d = headless::parse_dump(dir + "/d.txt");
        EXPECT_EQ(d.at("lib_modified"), "0");
        EXPECT_EQ(d.at("traced_count"), "14");
    }
}

}  // namespace
