// The editor's "按部件组字  " (the file menu's fifth item), headless: the
// composed character becomes the ink and the library is built from it; a
// description, font or part that is not there is the file error, nothing
// changed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compose/font_parts.h"
#include "core/commands/compose_open.h"
#include "support/headless.h"
#include "support/temp_dir.h"

namespace {

std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

std::string compose_keys(const std::string& description, const std::string& font) {
    return "key Alt+F\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey "
           "Enter\ntype " +
           description + "\nkey Enter\ntype " + font + "\nkey Enter\n";
}

std::map<std::string, std::string> state_of(std::map<std::string, std::string> d) {
    d.erase("remembered");
    d.erase("bells");
    return d;
}

TEST(EditorCompose, TypedDescriptionIsCodePoints) {
    struct row {
        const char* typed;
        std::optional<std::string> text;
    };
    const row rows[] = {
        {"2FF0 738B 83B9", utf8(u8"\u2FF0\u738B\u83B9")},
        {"U+2FF0,u+738B  U+20000", utf8(u8"\u2FF0\u738B\U00020000")},
        {"", std::nullopt},
        {"2FF0 738G", std::nullopt},
        {"110000", std::nullopt},
        {"U+", std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(typed_description(r.typed), r.text) << r.typed;
}

TEST(EditorCompose, TheComposedGlyphIsOpenedAndItsLibraryBuilt) {
    test_support::TempDir temp("glyphed-compose-open");
    auto r = headless::run_script(
        compose_keys("2FF0 738B 83B9", "AR PL UMing TW") + "dump composed.txt\nkey q\nkey n\n", {},
        temp.str(), 60);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> cells(256 * 256);
    ids_node ids;
    std::string reason;
    ASSERT_TRUE(parse_ids(utf8(u8"\u2FF0\u738B\u83B9"), ids, reason));
    ASSERT_TRUE(compose_with_font(ids, "AR PL UMing TW", 224, cells.data(), reason)) << reason;
    // The same cells opened as a dot-matrix file give the same state.
    std::string dm(4 + 256 * 32, '\0');
    long ink = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            if (cells[size_t(x * 256 + y)]) {
                dm[size_t(4 + 32 * y + x / 8)] |= char(0x80 >> (x % 8));
                ++ink;
            }
    headless::write_file(temp.file("composed.dm"), dm);
    r = headless::run_script(
        "key Alt+F\nkey Down\nkey Enter\ntype composed.dm\nkey Enter\n"
        "dump matrix.txt\nkey q\nkey n\n",
        {}, temp.str(), 60);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = headless::parse_dump(temp.file("composed.txt"));
    EXPECT_EQ(d.at("glyph_ink"), std::to_string(ink));
    EXPECT_NE(d.at("lib_count"), "0");
    EXPECT_EQ(state_of(d), state_of(headless::parse_dump(temp.file("matrix.txt"))));

    // What is not there: the message, then the state as it was.
    const struct {
        const char* description;
        const char* font;
    } bad[] = {
        {"2FF0 738B", "AR PL UMing TW"},        // unbalanced
        {"2FF0 738B 2A6A5", "AR PL UMing TW"},  // a part the font lacks
        {"2FF0 738B 83B9", "Glyphed No Such Family"},
        {"two words", "AR PL UMing TW"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.description) + " @ " + b.font);
        r = headless::run_script("dump before.txt\n" + compose_keys(b.description, b.font) +
                                     "key Enter\ndump after.txt\nkey q\n",
                                 {}, temp.str(), 60);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(state_of(headless::parse_dump(temp.file("after.txt"))),
                  state_of(headless::parse_dump(temp.file("before.txt"))));
    }
}

}  // namespace
