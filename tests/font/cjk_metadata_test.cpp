// The CJK metadata of the UFOs the tool writes: vertical metrics in a
// glyph's document, its ink box, the code page and Unicode range bits, and
// the BASE block of features.fea.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontfile/cjk_metadata.h"
#include "fontfile/code_points.h"
#include "fontfile/unicode_range_bits.h"

namespace {

// Checks text and property-list transformations directly, without running the tool: a glyph
// document goes in as a string and comes back as a string or a box, code points come back as bit
// numbers, and font info or feature text is extended. The tests share no state but the constant
// HEAD, the opening of most glyph documents here, so their order does not matter. An em of 256
// units runs through the expected numbers: with its top at 224 the bottom is 224 - 256 = -32, with
// 200 it is -56.
const std::string HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"a\" format=\"2\">";

// The height put in is 256 and the origin is the second argument, 224. Results are compared byte
// for byte, so the table fixes the layout too: an advance tag with a blank before its bracket ends
// up with two blanks before height, as the attribute goes in right at the bracket. Values already
// present stay (height 7, origin 3), a self-closed glyph is opened to take the children, and text
// with no complete glyph root comes back unchanged.
TEST(CjkMetadata, VerticalMetricsJoinWhateverTheGlyphHolds) {
    const std::string entry = "<key>public.verticalOrigin</key>\n      <integer>224</integer>\n";
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain glyph",
         HEAD + "\n  <advance width=\"256\"/>\n  <outline>\n  </outline>\n</glyph>\n",
         HEAD +
             "\n  <advance width=\"256\" height=\"256\"/>\n  <outline>\n  </outline>\n  <lib>\n"
             "    <dict>\n      " +
             entry + "    </dict>\n  </lib>\n</glyph>\n"},
        {"no advance, a lib of its own",
         HEAD + "<lib><dict><key>k</key><true/></dict></lib></glyph>",
         HEAD + "\n  <advance height=\"256\"/><lib><dict>\n      " + entry +
             "<key>k</key><true/></dict></lib></glyph>"},
        {"empty lib dict", HEAD + "<advance width=\"9\" ></advance><lib><dict/></lib></glyph>",
         HEAD + "<advance width=\"9\"  height=\"256\"></advance><lib><dict>\n      " + entry +
             "    </dict></lib></glyph>"},
        {"both there already",
         HEAD + "<advance width=\"1\" height=\"7\"/><lib><dict><key>public.verticalOrigin</key>"
                "<integer>3</integer></dict></lib></glyph>",
         HEAD + "<advance width=\"1\" height=\"7\"/><lib><dict><key>public.verticalOrigin</key>"
                "<integer>3</integer></dict></lib></glyph>"},
        {"empty glyph", "<glyph name=\"a\"/>",
         "<glyph name=\"a\">\n  <advance height=\"256\"/>  <lib>\n    <dict>\n      " + entry +
             "    </dict>\n  </lib>\n</glyph>"},
        {"not a glyph", "<glyph><advance/>", "<glyph><advance/>"},
        {"other root", "<plist/>", "<plist/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(glif_with_vertical_metrics(c.in, 224), c.out) << c.what;
}

TEST(CjkMetadata, InkBoxReachesTheCurvesExtremes) {
    // A cubic bulging to y = 75 (0.75 of its control height 100) and a
    // quadratic bulging to x = -50, between on-curve points at 0 and 100.
    const std::string glif =
        HEAD +
        "<outline><contour>"
        "<point x=\"0\" y=\"0\" type=\"line\"/><point x=\"100\" y=\"0\" type=\"line\"/>"
        "<point x=\"100\" y=\"100\"/><point x=\"0\" y=\"100\"/><point x=\"0\" y=\"0\" "
        "type=\"curve\"/></contour><contour><point x=\"0\" y=\"-10\" type=\"line\"/>"
        "<point x=\"-100\" y=\"-20\"/><point x=\"0\" y=\"-30\" type=\"qcurve\"/>"
        "</contour></outline></glyph>";
    std::optional<glif_box> b = glif_ink_box(glif);
    ASSERT_TRUE(b);
    // The box of the control points would start at -100 and end at y = 100. At t = 0.5 the
    // quadratic's control weighs 1/2, giving -50, and the cubic's two controls weigh 3/8 each,
    // giving 75. The quadratic's y falls evenly from -10 to -30, so y_min is an end point.
    EXPECT_DOUBLE_EQ(b->x_min, -50);
    EXPECT_DOUBLE_EQ(b->x_max, 100);
    EXPECT_DOUBLE_EQ(b->y_min, -30);
    EXPECT_DOUBLE_EQ(b->y_max, 75);
    // No points, or a document that breaks off, gives an empty optional, not a box of zeros.
    EXPECT_FALSE(glif_ink_box(HEAD + "<outline/></glyph>"));
    EXPECT_FALSE(glif_ink_box("<glyph"));
}

// In the OS/2 table, code page bit 18 is simplified and 20 traditional Chinese. Extension B's
// U+20001 sets both range bits 57 and 59, Extension E's U+2C386 only 57.
TEST(CjkMetadata, CodePageAndUnicodeRangeBitsFromTheCodePoints) {
    struct Case {
        std::vector<uint32_t> code_points;
        std::vector<int> pages;
        std::set<int> ranges;
    } cases[] = {
        {{0x4E2D}, {18, 20}, {59}},               // in both character sets
        {{0x9F8D}, {20}, {59}},                   // traditional only
        {{0x9F99}, {18}, {59}},                   // simplified only
        {{0x2C386}, {}, {57}},                    // Extension E: beyond either, plane 2
        {{0x41, 0xE234}, {}, {0, 60}},            // ASCII does not count; private use
        {{0x3042, 0x20001}, {18}, {49, 57, 59}},  // hiragana: GB2312, not Big5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(code_point_text(c.code_points[0]));
        EXPECT_EQ(chinese_code_page_bits(c.code_points), c.pages);
        EXPECT_EQ(unicode_range_bits(c.code_points), c.ranges);
    }
}

TEST(CjkMetadata, FontInfoKeepsStoredValuesAndMergesBits) {
    plist_value info = plist_value::dict_value();
    info.set("openTypeOS2TypoLineGap", plist_value::integer_value(40));
    plist_value pages = plist_value::array_value();
    pages.items.push_back(plist_value::integer_value(0));
    info.set("openTypeOS2CodePageRanges", pages);
    add_cjk_font_info(info, {0x4E2D}, 200);
    // Numbers are held as text, so they compare as strings; a missing key reads as "-" instead of
    // going through a null pointer.
    auto text = [&](const char* key) { return info.find(key) ? info.find(key)->text : "-"; };
    EXPECT_EQ(text("openTypeOS2TypoAscender"), "200");
    EXPECT_EQ(text("openTypeOS2TypoDescender"), "-56");
    EXPECT_EQ(text("openTypeOS2TypoLineGap"), "40");
    // The vertical pair is half the em each way, 256 / 2 = 128, and does not follow from the 200
    // passed in.
    EXPECT_EQ(text("openTypeVheaVertTypoAscender"), "128");
    EXPECT_EQ(text("openTypeVheaVertTypoDescender"), "-128");
    std::vector<std::string> bits;
    for (const plist_value& v : info.find("openTypeOS2CodePageRanges")->items)
        bits.push_back(v.text);
    // Unlike the line gap, which is kept whole, this array is a union: the stored 0 stays and
    // U+4E2D adds 18 and 20.
    EXPECT_EQ(bits, (std::vector<std::string>{"0", "18", "20"}));
    const plist_value* gasp = info.find("openTypeGaspRangeRecords");
    ASSERT_TRUE(gasp);
    ASSERT_EQ(gasp->items.size(), 2u);
    // Above the small sizes: no grid-fitting bit (0 or 2).
    const plist_value* above = gasp->items[1].find("rangeGaspBehavior");
    for (const plist_value& v : above->items) EXPECT_TRUE(v.text != "0" && v.text != "2");
}

TEST(CjkMetadata, BaseBlockReplacedOnUpdateAndForeignTablesKept) {
    const std::vector<glif_box> boxes = {{10, -20, 200, 180}, {20, -10, 230, 190}};
    const std::string first = features_with_base("languagesystem DFLT dflt;\n", boxes, 224);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the existing features stay in front.
    EXPECT_EQ(first.rfind("languagesystem DFLT dflt;\n", 0), 0u);
    // icfb icft ideo idtp romn: the average ink box and the em box.
    EXPECT_NE(first.find("hani ideo -15 185 -32 224 0,"), std::string::npos) << first;
    // Across the page: x_min (10 + 20) / 2 = 15, x_max (200 + 230) / 2 = 215, the em from 0 to
    // 256, and the roman baseline at 256 - 224 = 32.
    EXPECT_NE(first.find("hani ideo 15 215 0 256 32,"), std::string::npos) << first;
    const std::string again = features_with_base(first, {{0, 0, 100, 100}}, 224);
    EXPECT_EQ(again.find("-15 185"), std::string::npos);
    // First and last occurrence coincide, so the second call replaced the block and did not append
    // another.
    EXPECT_EQ(again.find(BASE_BLOCK_BEGIN), again.rfind(BASE_BLOCK_BEGIN));
    EXPECT_NE(again.find("hani ideo 0 100 -32 224 0,"), std::string::npos) << again;
    const std::string theirs = "table BASE { } BASE;\n";
    EXPECT_EQ(features_with_base(theirs, boxes, 224), theirs);
}

}  // namespace
