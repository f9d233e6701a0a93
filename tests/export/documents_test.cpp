// The SVG and .glif texts: the same points in both, the .glif format, names.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/curves.h"
#include "fontfile/export_glif.h"
#include "fontfile/export_svg.h"
#include "model/model.h"

namespace {

using contour = std::vector<control_point>;

// Each triple is kind, x, y. The casts to uint8_t keep only the low eight bits, so coordinates
// have to lie in 0 to 255.
contour make(std::initializer_list<std::array<int, 3>> pts) {
    contour c;
    for (auto& p : pts) c.push_back(control_point{uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])});
    return c;
}

// A point of either text: on-curve with the kind of segment that arrives
// at it ('L', 'Q', 'C'), or off-curve ('o'); y downward as on the grid.
struct text_point {
    char type;
    double x, y;
    // The texts keep four decimals; flipping y back may differ in the last bit.
    bool operator==(const text_point& o) const {
        return type == o.type && std::fabs(x - o.x) < 1e-9 && std::fabs(y - o.y) < 1e-9;
    }
};
using text_contour = std::vector<text_point>;

// gtest prints the elements of unequal vectors through this, so a mismatch shows as Q(20,10) and
// not as raw bytes.
std::ostream& operator<<(std::ostream& out, const text_point& p) {
    return out << p.type << "(" << p.x << "," << p.y << ")";
}

// The value of the attribute name="..." in text, from the first one on.
bool attribute(const std::string& text, const std::string& name, std::string& value) {
    // The leading space and the =" keep a short name from matching the tail of a longer one: "x"
    // does not hit cx=", nor "d" id=".
    const std::string start = " " + name + "=\"";
    const size_t at = text.find(start);
    if (at == std::string::npos) return false;
    const size_t from = at + start.size(), end = text.find('"', from);
    // On failure value keeps what it held; glif_points relies on this for points without a type.
    if (end == std::string::npos) return false;
    value = text.substr(from, end - from);
    return true;
}

// The path data: per contour, the points after M in the order of the
// .glif (the closing on-curve point, which repeats the start, moved to the front).
std::vector<text_contour> svg_points(const std::string& svg) {
    std::string path;
    EXPECT_TRUE(attribute(svg, "d", path));
    std::istringstream in(path);
    std::vector<text_contour> out;
    std::string token;
    char command = 0;
    std::vector<double> numbers;
    // Handles the command whose numbers have just been collected. Its arguments are complete only
    // when the next letter arrives, so the loop calls this before it takes the new letter. The
    // first call finds command 0 and adds nothing.
    auto flush = [&] {
        if (command == 'M') {
            out.emplace_back();
        } else if (command == 'L' || command == 'Q' || command == 'C') {
            // The last pair is the on-curve end, any pairs before it are control points. For Q15 0
            // 20 10 the loop takes (15, 0) at i = 0 and stops at i = 2, leaving (20, 10) for the
            // push below; an L has one pair and skips the loop.
            for (size_t i = 0; i + 2 < numbers.size(); i += 2)
                out.back().push_back({'o', numbers[i], numbers[i + 1]});
            out.back().push_back({command, numbers[numbers.size() - 2], numbers.back()});
        } else if (command == 'Z') {
            text_contour& c = out.back();
            // M adds no point of its own, since the closing segment ends on the same place. Moved
            // to the front, that end gives the start point the kind of the closing segment: M0 0
            // L10 0 Q15 0 20 10 L0 0 Z becomes L(0,0) L(10,0) o(15,0) Q(20,10). A contour needs at
            // least one segment before its Z, because back() requires a non-empty vector.
            c.insert(c.begin(), c.back());
            c.pop_back();
        }
        numbers.clear();
    };
    while (in >> token) {
        size_t at = 0;
        // A letter is joined to its first number, as in Q15, so parsing goes on at index 1. A lone
        // Z leaves nothing to parse, which the length test below catches. The cast is needed
        // because isalpha is undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(token[0]))) {
            flush();
            command = token[0];
            at = 1;
        }
        if (at < token.size()) numbers.push_back(std::stod(token.substr(at)));
    }
    // No letter follows the last command, so it is handled here; without this call the final Z
    // would not rotate its contour.
    flush();
    return out;
}

// Reads line by line, so it depends on the writer putting each point on a line of its own, after
// the line that opens its contour. The y axis is turned back to the grid's: with baseline 200, y =
// 190 becomes 10.
std::vector<text_contour> glif_points(const std::string& glif, int baseline) {
    std::vector<text_contour> out;
    std::istringstream in(glif);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<contour>") != std::string::npos) out.emplace_back();
        const size_t point = line.find("<point ");
        std::string x, y, type;
        if (point == std::string::npos) continue;
        const std::string attributes = line.substr(point);
        if (!attribute(attributes, "x", x) || !attribute(attributes, "y", y)) continue;
        // The result is ignored on purpose: a point without a type is off-curve, and the empty
        // string maps to 'o' below. An unknown type becomes '?', which svg_points cannot produce,
        // so the comparison fails.
        attribute(attributes, "type", type);
        char t = type.empty()       ? 'o'
                 : type == "line"   ? 'L'
                 : type == "qcurve" ? 'Q'
                 : type == "curve"  ? 'C'
                                    : '?';
        out.back().push_back({t, std::stod(x), baseline - std::stod(y)});
    }
    return out;
}

TEST(ExportDocuments, SvgAndGlifCarryTheSamePoints) {
    glyph_contours glyph = {
        contour(default_contour, default_contour + 8),
        make({{0, 20, 20}, {1, 100, 20}, {0, 160, 120}, {2, 40, 200}, {3, 10, 100}}),
        make({{2, 40, 40}, {3, 150, 30}, {3, 230, 130}, {2, 140, 230}, {0, 30, 180}}),
        make({{1, 0, 0}, {3, 255, 0}, {3, 255, 255}, {2, 0, 255}}),
        make({{0, 9, 9}}),
    };
    // Parsed once, because the SVG keeps grid coordinates whatever the baseline. With baseline 0
    // the .glif values of y are zero or negative, which tests the flip on that side too.
    std::vector<text_contour> svg = svg_points(svg_document(glyph, true));
    for (int baseline : {DEFAULT_BASELINE_ROW, 256, 0}) {
        SCOPED_TRACE(baseline);
        std::vector<text_contour> glif =
            glif_points(glif_document(glyph, "g", std::nullopt, baseline), baseline);
        EXPECT_EQ(glif, svg);
    }
    // Stops the test before the indexing below, and also rules out that the two lists agreed
    // merely by both being empty.
    ASSERT_EQ(svg.size(), 5u);
    EXPECT_EQ(svg[0].size(), 24u);     // eight cubics: 8 on-curve and 16 off-curve points
    EXPECT_EQ(svg[1].size(), 5u + 4);  // line, quadratic, line, quadratic, cubic
}

TEST(ExportDocuments, GlifOfOneContour) {
    contour q = make({{0, 0, 0}, {1, 10, 0}, {0, 20, 10}});
    // The empty second contour leaves no element in the outline. The start point is of type line
    // because the closing segment from (20, 10) is one. The control point lies beyond the smooth
    // end by half the chord: 10 + 20 / 2 / 2 = 15, and y is 200 minus the grid row.
    EXPECT_EQ(glif_document({q, {}}, "a&b", 0xE234, 200),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<glyph name=\"a&amp;b\" format=\"2\">\n"
              "  <advance width=\"256\"/>\n"
              "  <unicode hex=\"E234\"/>\n"
              "  <outline>\n"
              "    <contour>\n"
              "      <point x=\"0\" y=\"200\" type=\"line\"/>\n"
              "      <point x=\"10\" y=\"200\" type=\"line\" smooth=\"yes\"/>\n"
              "      <point x=\"15\" y=\"200\"/>\n"
              "      <point x=\"20\" y=\"190\" type=\"qcurve\"/>\n"
              "    </contour>\n"
              "  </outline>\n"
              "</glyph>\n");
}

TEST(ExportDocuments, SvgOverlayColoursPointsByKind) {
    // Kinds 0 to 3 in order, each at its own place, so a colour given to the wrong kind cannot
    // match.
    contour q = make({{0, 1, 2}, {1, 3, 4}, {2, 5, 6}, {3, 7, 8}});
    std::string svg = svg_document({q}, true);
    for (const char* mark : {"cx=\"1\" cy=\"2\" r=\"1.5\" fill=\"#0000aa\"",
                             "cx=\"3\" cy=\"4\" r=\"1.5\" fill=\"#00aa00\"",
                             "cx=\"5\" cy=\"6\" r=\"1.5\" fill=\"#00aaaa\"",
                             "cx=\"7\" cy=\"8\" r=\"1.5\" fill=\"#aa0000\""})
        EXPECT_NE(svg.find(mark), std::string::npos) << mark;
    EXPECT_EQ(svg_document({q}, false).find("<circle"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    EXPECT_NE(svg.find("fill-rule=\"nonzero\""), std::string::npos);
}

TEST(ExportDocuments, UnicodeValuesAndNamesOfCodes) {
    // Rows have 94 columns, so 9194 comes 3 * 94 + 93 = 375 (0x177) codes after 8801, and 0xE234 +
    // 0x177 = 0xE3AB. A code without a Unicode value is named after its number. In file names an
    // underscore follows each capital, which keeps names differing only in case apart where the
    // file system ignores case.
    struct Case {
        int code;
        std::optional<uint32_t> unicode;
        const char* name;
        const char* file;
    } cases[] = {
        {1601, 0x554A, "uni554A", "uni554A_.glif"},  // GB2312 row 16, column 1
        {8801, 0xE234, "uniE234",
         "uniE_234.glif"},  // the user-defined rows through their PUA values
        {9194, 0xE3AB, "uniE3AB", "uniE_3A_B_.glif"},
        {9501, std::nullopt, "gb9501", "gb9501.glif"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode_of_code(c.code), c.unicode) << c.code;
        EXPECT_EQ(default_glyph_name(c.code, c.unicode), c.name);
        EXPECT_EQ(glif_file_name(c.name), c.file);
    }
    // A leading dot is replaced, as are the slash and colon below, which are not usable in file
    // names everywhere.
    EXPECT_EQ(glif_file_name(".notdef"), "_notdef.glif");
    EXPECT_EQ(glif_file_name("a/b:c"), "a_b_c.glif");
}

TEST(ExportDocuments, ContentsPlistListsNamesAndFiles) {
    // Entries keep the order given, unsorted, and the glyph name is escaped as XML text.
    EXPECT_EQ(contents_plist({{"uniE234", "uniE_234.glif"}, {"a<b", "a_b.glif"}}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n<dict>\n"
              "  <key>uniE234</key>\n  <string>uniE_234.glif</string>\n"
              "  <key>a&lt;b</key>\n  <string>a_b.glif</string>\n"
              "</dict>\n</plist>\n");
}

}  // namespace
