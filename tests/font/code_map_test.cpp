// The --map parser, the code point a file name carries, and property lists.
#include <gtest/gtest.h>

#include <string>

#include "fontfile/code_map.h"
#include "fontfile/plist.h"

namespace {

// Feeds small literal texts to the map parser, the file-name reader and the property-list reader,
// and checks both what they accept and how they refuse. The parser fills a map and, on failure, a
// line number and a reason through its last arguments; entries are then looked up by code or by
// source. File names and map values follow related rules for what counts as a usable code point,
// while property lists are checked by reading, writing and reading again. Nothing here touches the
// disk or depends on another test.
TEST(CodeMap, ReadsCodesSourcesNamesAndComments) {
    code_map map;
    int line = 0;
    std::string reason;
    ASSERT_TRUE(
        parse_code_map("# codes of the font file\n"
                       "8801 U+4E00\n"
                       "\n"
                       "  scans/dragon.dm\tU+9F8D  long.dragon  # the big one\n"
                       "9184 U+2A6D6 # beyond the BMP\n",
                       map, line, reason))
        << line << ": " << reason;
    ASSERT_EQ(map.entries.size(), 3u);
    const code_map_entry* a = map.find_code(8801);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->unicode, 0x4E00u);
    EXPECT_EQ(a->line, 2);
    EXPECT_TRUE(a->glyph_name.empty());
    const code_map_entry* b = map.find_source("scans/dragon.dm");
    // The source key was indented and followed by a tab, and its name by two blanks and a comment;
    // none of that may end up in the key or the name.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->unicode, 0x9F8Du);
    EXPECT_EQ(b->glyph_name, "long.dragon");
    EXPECT_EQ(map.find_code(9184)->unicode, 0x2A6D6u);
    ASSERT_TRUE(parse_code_map("a.dm U+9F8D \xE9\xBE\x8D\n", map, line, reason)) << reason;
    // A lone character in the third field is taken as the glyph's name, unless it is a variation
    // selector, as in the next text. The map holds only this text's entry: a parse replaces what
    // the map held before, and the checks below by index rely on that.
    EXPECT_EQ(map.entries[0].glyph_name, "\xE9\xBE\x8D");
    // A value may be the character itself; a third field in code point form
    // is a variation selector, and the glyph name may follow it.
    ASSERT_TRUE(
        parse_code_map("a.dm \xE9\x82\x89 U+E0100\n"
                       "8801 U+9089 \xF3\xA0\x84\x81 alt\n"
                       "b.dm U+9089 U+FE00\n",
                       map, line, reason))
        << line << ": " << reason;
    ASSERT_EQ(map.entries.size(), 3u);
    EXPECT_EQ(map.entries[0].unicode, 0x9089u);
    EXPECT_EQ(map.entries[0].selector, 0xE0100u);
    EXPECT_EQ(map.entries[0].glyph_name, "");
    // The selector was written as the character itself, F3 A0 84 81 in UTF-8, which decodes to
    // U+E0101; it gives the same result as the U+ form would.
    EXPECT_EQ(map.entries[1].selector, 0xE0101u);
    EXPECT_EQ(map.entries[1].glyph_name, "alt");
    EXPECT_EQ(map.entries[2].selector, 0xFE00u);
    ASSERT_TRUE(parse_code_map("a.dm U+9F8D\n", map, line, reason));
    // Zero stands for no selector.
    EXPECT_EQ(map.entries[0].selector, 0u);
    // A source key never matches a code and the other way round.
    EXPECT_EQ(map.find_source("8801"), nullptr);
    // 9184 was accepted above; 9185 is one past it and is also refused as a key in the table
    // below.
    EXPECT_EQ(map.find_code(9185), nullptr);
}

TEST(CodeMap, RefusesBadLinesNamingTheLine) {
    // Several rows sit just past a limit: U+E01F0 follows the last selector U+E01EF, U+FE10
    // follows U+FE0F, and U+110000 follows the last code point. Seven digits fail as malformed
    // before their value matters, so U+1234567 gets another reason than U+110000. The UTF-8 rows
    // are an overlong form, a sequence cut short and an encoded surrogate. For a repeated key the
    // line returned is the later one, 3, and the reason names the earlier one.
    struct Case {
        const char* text;
        int line;
        const char* reason_part;
    } cases[] = {
        {"8801\n", 1, "expected KEY"},
        {"8801 U+4E00 name extra\n", 1, "expected KEY"},
        {"# fine\n8801 4E00\n", 2, "not a code point"},
        {"8801 U+\n", 1, "not a code point"},
        {"8801 U+12G4\n", 1, "not a code point"},
        {"8801 U+1234567\n", 1, "not a code point"},
        {"8801 U+110000\n", 1, "beyond U+10FFFF"},
        {"8801 U+D800\n", 1, "surrogate"},
        {"8801 U+DFFF\n", 1, "surrogate"},
        {"8801 U+FDD0\n", 1, "noncharacter"},
        {"8801 U+2FFFF\n", 1, "noncharacter"},
        {"8801 \xEF\xBF\xBE\n", 1, "noncharacter"},
        {"8801 ab\n", 1, "not a code point"},
        {"8801 U+9089 U+E01F0\n", 1, "not a variation selector"},
        {"8801 U+9089 U+FE10\n", 1, "not a variation selector"},
        {"8801 U+9089 U+4E00 name\n", 1, "not a variation selector"},
        {"8801 U+9089 U+FE00 name extra\n", 1, "expected KEY"},
        {"8701 U+4E00\n", 1, "not a character code"},
        {"9185 U+4E00\n", 1, "not a character code"},
        {"88010 U+4E00\n", 1, "not a character code"},
        {"a.dm U+4E00\nb.dm U+4E01\na.dm U+4E02\n", 3, "mapped already on line 1"},
        {"a.dm U+4E00 .hidden\n", 1, "starts with a period"},
        {"a.dm U+4E00 \xC0\xAF\n", 1, "not UTF-8"},
        {"a.dm U+4E00 \xE9\xBE\n", 1, "not UTF-8"},
        {"a.dm U+4E00 \xED\xA0\x80\n", 1, "not UTF-8"},
    };
    for (const Case& c : cases) {
        // A fresh map for each row, so that a key from one row cannot count as a duplicate in the
        // next.
        code_map map;
        int line = 0;
        std::string reason;
        EXPECT_FALSE(parse_code_map(c.text, map, line, reason)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        // Only a part of the reason is matched, which leaves its wording free; the row's text is
        // printed on failure.
        EXPECT_NE(reason.find(c.reason_part), std::string::npos) << c.text << " -> " << reason;
    }
}

// The uni form takes four hex digits, and the u and U+ forms also take five. The name needs an
// extension, and only its last path component counts, so uni4E00/x.dm has none. Surrogates,
// noncharacters and values past U+10FFFF are refused here as in the map. A name made of one
// character stands for it; two characters give nothing.
TEST(CodeMap, CodePointsOfFileNames) {
    struct Case {
        const char* name;
        long unicode;  // -1: none
    } cases[] = {
        {"uni4E00.dm", 0x4E00},
        {"dir/u9F8D.png", 0x9F8D},
        {"U+2A6D6.bmp", 0x2A6D6},
        {"u20000.dm", 0x20000},
        {"uni4e00.dm", 0x4E00},
        {"uni4E00", -1},
        {"uni4E0.dm", -1},
        {"uniD800.dm", -1},
        {"u110000.dm", -1},
        {"unicorn.dm", -1},
        {"glyph.dm", -1},
        {"uni4E00/x.dm", -1},
        // A source named by its character, in and beyond the BMP.
        {"scans/\xE9\xBE\x8D.png", 0x9F8D},
        {"\xF0\xAC\x8E\x86.dm", 0x2C386},
        {"\xE9\xBE\x8D\xE9\xBE\x8D.png", -1},
        {"\xEF\xB7\x90.dm", -1},
        {"uniFFFE.dm", -1},
        {"\xE9\xBE.png", -1},
    };
    for (const Case& c : cases) {
        std::optional<uint32_t> u = code_point_of_file_name(c.name);
        if (c.unicode < 0)
            EXPECT_FALSE(u) << c.name;
        else
            EXPECT_EQ(u.value_or(0), uint32_t(c.unicode)) << c.name;
    }
    // The way back: four digits take the uni prefix, a code point beyond the BMP takes u.
    EXPECT_EQ(glyph_name_of(0x4E00), "uni4E00");
    EXPECT_EQ(glyph_name_of(0x2A6D6), "u2A6D6");
}

TEST(Plist, KeepsEveryValueThroughAReadAndAWrite) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>"
        "<key>s</key><string>a &amp; &lt;b&gt; \xE9\xBE\x8D</string>"
        "<key>i</key><integer>-32</integer><key>r</key><real>0.125</real>"
        "<key>t</key><true/><key>f</key><false/>"
        "<key>d</key><date>2026-12-24T08:00:00Z</date><key>b</key><data>AAEC</data>"
        "<key>a</key><array><string>x</string><array/><dict/></array>"
        "<key>e</key><string></string>"
        "</dict></plist>\n";
    plist_value v;
    std::string reason;
    ASSERT_TRUE(parse_plist(text, v, reason)) << reason;
    ASSERT_EQ(v.type, plist_value::kind::dict);
    EXPECT_EQ(v.find("s")->text, "a & <b> \xE9\xBE\x8D");
    // Numbers stay as the text they were read from, so a write cannot round or reformat them.
    EXPECT_EQ(v.find("i")->text, "-32");
    EXPECT_EQ(v.find("r")->type, plist_value::kind::real);
    EXPECT_TRUE(v.find("t")->flag);
    EXPECT_FALSE(v.find("f")->flag);
    EXPECT_EQ(v.find("a")->items.size(), 3u);
    plist_value again;
    ASSERT_TRUE(parse_plist(write_plist(v), again, reason)) << reason;
    // Two writes are compared, not the write with the input, because the input's layout on one
    // line need not be the writer's.
    EXPECT_EQ(write_plist(again), write_plist(v));
    std::vector<std::string> keys;
    for (const auto& e : again.entries) keys.push_back(e.first);
    // Entries keep the order of the document; a sorted container would put a first.
    EXPECT_EQ(keys, (std::vector<std::string>{"s", "i", "r", "t", "f", "d", "b", "a", "e"}));
}

// The rows break the structure in different ways: a key with no value, a value with no key, two
// keys running, a second root value, a key inside an array, an unknown element, text inside true,
// and a document that ends early. Each refusal must also give a reason.
TEST(Plist, RefusesWhatIsNoPropertyList) {
    const char* cases[] = {
        "",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><dict><key>a</key><key>b</key></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><array><key>k</key></array></plist>",
        "<plist><blob/></plist>",
        "<glyph/>",
        "<plist><string>open",
        "<plist><true>yes</true></plist>",
        "<dict/><key>a</key><array/>",
    };
    for (const char* c : cases) {
        plist_value v;
        std::string reason;
        EXPECT_FALSE(parse_plist(c, v, reason)) << c;
        EXPECT_FALSE(reason.empty()) << c;
    }
}

}  // namespace
