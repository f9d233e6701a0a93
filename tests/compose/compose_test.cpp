// The description parser, the built-in table, stroke weights, the measured
// layout and composition from a drawn stand-in font.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "compose/align.h"
#include "compose/compose.h"
#include "compose/ids.h"
#include "compose/ids_table.h"
#include "compose/layout.h"
#include "compose/weight.h"

namespace {

// The tests are compiled with a GB18030 execution character set: UTF-8
// literals are written as u8 and taken as bytes.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

ids_node leaf(char32_t c) { return ids_node{ids_op::leaf, c, {}}; }
ids_node pair(ids_op op, ids_node a, ids_node b) { return ids_node{op, 0, {a, b}}; }

TEST(IdsParse, ReadsNestedSequencesAndWritesThemBack) {
    struct row {
        const char8_t* text;
        ids_node tree;
    };
    const row rows[] = {
        {u8"\u738B", leaf(U'\u738B')},
        {u8"\u2FF0\u738B\u83B9", pair(ids_op::left_right, leaf(U'\u738B'), leaf(U'\u83B9'))},
        {u8"\u2FF1\u8279\u2FF0\u6C35\u53EF",
         pair(ids_op::above_below, leaf(U'\u8279'),
              pair(ids_op::left_right, leaf(U'\u6C35'), leaf(U'\u53EF')))},
        // A leaf beyond the Basic Multilingual Plane (Extension B).
        {u8"\u2FF0\u5C71\U00020000",
         pair(ids_op::left_right, leaf(U'\u5C71'), leaf(U'\U00020000'))},
        {u8"\u2FF2\u5F73\u571F\u4E8D",
         ids_node{
             ids_op::left_middle_right, 0, {leaf(U'\u5F73'), leaf(U'\u571F'), leaf(U'\u4E8D')}}},
        {u8"\u2FFA\u8FB6\u6587",
         pair(ids_op::surround_from_lower_left, leaf(U'\u8FB6'), leaf(U'\u6587'))},
    };
    for (const row& r : rows) {
        ids_node tree;
        std::string error;
        ASSERT_TRUE(parse_ids(utf8(r.text), tree, error)) << utf8(r.text) << ": " << error;
        EXPECT_EQ(tree, r.tree) << utf8(r.text);
        EXPECT_EQ(ids_text(tree), utf8(r.text));
    }
}

TEST(IdsParse, SaysWhatIsWrong) {
    struct row {
        std::string text;
        std::string error;
    };
    const row rows[] = {
        {"", "an empty description"},
        {utf8(u8"\u2FF0"), "nothing after the operator"},
        {utf8(u8"\u2FF1\u8279\u2FF0"), "nothing after the operator"},
        {utf8(u8"\u2FF0\u738B"), "unbalanced: the operator"},
        {utf8(u8"\u2FF2\u738B\u738B"), "takes 3 parts, the sequence ends after 2"},
        {utf8(u8"\u2FF0\u738B\u83B9\u53E3"), utf8(u8"unbalanced: \u53E3 (U+53E3) at 4 follows")},
        {utf8(u8"\u738B\u83B9"), "unbalanced"},
        {utf8(u8"\u2FFC\u738B\u83B9"), "unknown operator"},
        {utf8(u8"\u2FF0\u738B\u31EF"), "unknown operator"},
        {utf8(u8"\u2FF0a\u738B"), "a (U+0061) at 2 is neither an operator nor a character part"},
        {utf8(u8"\u2FF0 \u738B"), "U+0020 at 2"},
        {"\xE2\xBF", "not UTF-8"},
        {"\xC0\x80", "not UTF-8"},
    };
    for (const row& r : rows) {
        ids_node tree = leaf(U'x');
        std::string error;
        EXPECT_FALSE(parse_ids(r.text, tree, error)) << r.text;
        EXPECT_NE(error.find(r.error), std::string::npos) << r.text << ": " << error;
        EXPECT_EQ(tree, leaf(U'x')) << "the tree is left as it was";
    }
}

TEST(IdsTable, BuiltInTableHoldsThousandsOfConsistentEntries) {
    const ids_table& t = builtin_ids_table();
    EXPECT_GT(t.entries.size(), 2000u);
    size_t side_by_side_or_stacked = 0;
    for (const ids_entry& e : t.entries) {
        ASSERT_NE(e.ids.op, ids_op::leaf) << ids_text(e.ids);
        std::vector<char32_t> leaves;
        ids_leaves(e.ids, leaves);
        for (char32_t c : leaves) EXPECT_NE(c, e.character) << "a part of itself";
        side_by_side_or_stacked +=
            e.ids.op == ids_op::left_right || e.ids.op == ids_op::above_below;
    }
    EXPECT_GT(side_by_side_or_stacked, 2000u);
    // 河 is 氵 beside 可; a sequence the table has names its character.
    const ids_entry* he = t.find(U'\u6CB3');
    ASSERT_TRUE(he);
    EXPECT_EQ(ids_text(he->ids), utf8(u8"\u2FF0\u6C35\u53EF"));
    EXPECT_EQ(t.character_of(he->ids), U'\u6CB3');
    EXPECT_EQ(t.character_of(pair(ids_op::left_right, leaf(U'\u738B'), leaf(U'\u83B9'))), 0u);
}

TEST(IdsTable, ParseErrorsNameTheLine) {
    struct row {
        std::string text;
        std::string error;
    };
    const row rows[] = {
        {utf8(u8"# a comment\n\u6CB3\u2FF0\u6C35\u53EF\n"), "line 2: not a character, a tab"},
        {utf8(u8"\u6CB3\t\u2FF0\u6C35\n"), "line 1: unbalanced"},
        {utf8(u8"\u6CB3\t\u2FF0\u6C35\u53EF\n\u6CB3\t\u2FF0\u6C35\u53EF\n"), "line 2: a second"},
    };
    for (const row& r : rows) {
        ids_table t;
        std::string error;
        EXPECT_FALSE(parse_ids_table(r.text, t, error));
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
}

// Rectangles of ink, half-open.
void fill(ink_grid& g, int x0, int y0, int x1, int y1) {
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) g.set(x, y);
}

// Three stems 14 wide and two horizontals 8 thick: a ladder.
ink_grid ladder(int x0, int y0, int x1, int y1) {
    ink_grid g;
    const int w = x1 - x0;
    for (int k = 0; k < 3; ++k) fill(g, x0 + k * (w - 14) / 2, y0, x0 + k * (w - 14) / 2 + 14, y1);
    fill(g, x0, y0 + (y1 - y0) / 3, x1, y0 + (y1 - y0) / 3 + 8);
    fill(g, x0, y1 - 8, x1, y1);
    return g;
}

TEST(StrokeWeights, MeasuresStemsAndHorizontalsApart) {
    const ink_grid g = ladder(20, 20, 220, 220);
    const stroke_weights w = measure_stroke_weights(g, g.box());
    EXPECT_NEAR(w.stem, 14, 0.5);
    EXPECT_NEAR(w.horizontal, 8, 0.5);
    EXPECT_EQ(measure_stroke_weights(ink_grid(), ink_box{}).stem, 0);
}

TEST(StrokeWeights, SqueezedPartKeepsItsWeightOnlyWhenAsked) {
    const ink_grid g = ladder(20, 20, 220, 220);
    const stroke_weights w = measure_stroke_weights(g, g.box());
    struct row {
        ink_box target;
        bool keep;
        double stem, horizontal;
    };
    const row rows[] = {
        {{30, 20, 120, 220}, true, 14, 8},  // 45 % of the width
        {{30, 20, 120, 220}, false, 6.3, 8},
        {{20, 40, 220, 130}, true, 14, 8},  // 45 % of the height
        {{20, 40, 220, 130}, false, 14, 3.6},
        {{20, 20, 220, 220}, true, 14, 8},  // the same box: the same ink
    };
    for (const row& r : rows) {
        ink_grid out;
        place_scaled(g, g.box(), r.target, w, r.keep, out);
        EXPECT_EQ(out.box(), r.target);
        const stroke_weights got = measure_stroke_weights(out, out.box());
        EXPECT_NEAR(got.stem, r.stem, 1.0) << r.target.x1 << " keep " << r.keep;
        EXPECT_NEAR(got.horizontal, r.horizontal, 1.0) << r.target.y1 << " keep " << r.keep;
    }
    ink_grid same;
    place_scaled(g, g.box(), g.box(), w, true, same);
    EXPECT_EQ(same.cells, g.cells);
}

// A stand-in font: each character a drawn shape; a character of the table
// is its parts in fixed boxes that depend on both parts.
struct drawn_font {
    std::map<char32_t, ink_grid> glyphs;
    glyph_render render() const {
        return [this](char32_t c, ink_grid& g) {
            auto it = glyphs.find(c);
            if (it == glyphs.end()) return false;
            g = it->second;
            return true;
        };
    }
};

TEST(Layout, CutsWhereThePartsLookLikeTheirGlyphs) {
    // A narrow left part of two pieces with a gap between them, beside a
    // wide ladder: the cut is at the gap between the parts, not inside the
    // left one.
    ink_grid left, right, whole;
    fill(left, 40, 30, 60, 90);
    fill(left, 90, 30, 110, 220);
    right = ladder(30, 30, 226, 226);
    fill(whole, 20, 30, 30, 90);
    fill(whole, 40, 30, 50, 220);
    const ink_grid narrow = ladder(80, 30, 220, 220);
    for (size_t i = 0; i < whole.cells.size(); ++i) whole.cells[i] |= narrow.cells[i];
    std::vector<ink_grid> pieces;
    ASSERT_TRUE(cut_into_parts(whole, ids_op::left_right, {left, right}, pieces));
    EXPECT_EQ(pieces[0].box(), (ink_box{20, 30, 50, 220}));
    EXPECT_EQ(pieces[1].box(), (ink_box{80, 30, 220, 220}));
    // A surrounding frame drawn a few cells narrower than its own glyph
    // keeps its strokes whole; the block inside is the surrounded part.
    ink_grid frame, framed, inner;
    fill(frame, 20, 20, 236, 36);
    fill(frame, 20, 220, 236, 236);
    fill(frame, 20, 20, 36, 236);
    fill(frame, 220, 20, 236, 236);
    fill(framed, 27, 27, 229, 43);
    fill(framed, 27, 213, 229, 229);
    fill(framed, 27, 27, 43, 229);
    fill(framed, 213, 27, 229, 229);
    fill(framed, 60, 60, 196, 76);  // inside, beside the frame's stroke
    fill(framed, 120, 60, 136, 196);
    fill(inner, 60, 60, 196, 76);
    fill(inner, 120, 60, 136, 196);
    ASSERT_TRUE(cut_into_parts(framed, ids_op::surround, {frame, inner}, pieces));
    EXPECT_EQ(pieces[0].box(), (ink_box{27, 27, 229, 229}));
    EXPECT_EQ(pieces[1].cells, inner.cells);
    // Ink that does not fall apart: no cut.
    ink_grid block;
    fill(block, 100, 100, 104, 104);
    EXPECT_FALSE(cut_into_parts(block, ids_op::left_right, {left, right}, pieces));
}

TEST(Layout, BoxesFollowThePartBeside) {
    // Left parts a (narrow) and b (wide), right parts c and d; the split
    // lies at 60 for a, 120 for b, and d pushes it 10 further left.
    layout_model m;
    auto add = [&](char32_t ch, char32_t l, char32_t r, int split) {
        m.measured.push_back({ch,
                              ids_op::left_right,
                              {l, r},
                              {ink_box{20, 20, split - 6, 236}, ink_box{split + 6, 20, 236, 236}},
                              {},
                              {}});
    };
    for (char32_t k = 0; k < 4; ++k) {
        add(10 * k + 1, U'a', U'c', 60);
        add(10 * k + 2, U'b', U'c', 120);
        add(10 * k + 3, U'a', U'd', 50);
        add(10 * k + 4, U'b', U'd', 110);
    }
    // b beside d, with the character that is just that left out.
    std::vector<ink_box> boxes = m.boxes_for(ids_op::left_right, {U'b', U'd'}, 4);
    EXPECT_NEAR(boxes[0].x1, 104, 3);
    EXPECT_NEAR(boxes[1].x0, 116, 3);
    EXPECT_EQ(boxes[0].x0, 20);
    EXPECT_EQ(boxes[1].y1, 236);
    boxes = m.boxes_for(ids_op::left_right, {U'a', U'c'}, 0);
    EXPECT_NEAR(boxes[0].x1, 54, 3);
    // An operator without measured characters shares the frame evenly.
    boxes = m.boxes_for(ids_op::above_below, {U'a', U'c'}, 0);
    EXPECT_EQ(boxes[0], (ink_box{16, 16, 240, 128}));
    EXPECT_EQ(boxes[1], (ink_box{16, 128, 240, 240}));
}

TEST(Layout, RarePairTakesTheSplitItsStrokesAskFor) {
    // Left parts with 1 to 4 vertical strokes beside a right part of 2;
    // the split moves 20 cells a stroke. A left part of 3 strokes never
    // seen on the left (or seen once) is placed by the line over the
    // strokes' share, not at the mean split.
    layout_model m;
    const char32_t right = U'r';
    m.strokes[right] = {2, 1};
    char32_t next = 1;
    for (int strokes : {1, 2, 4, 1, 2, 4}) {
        const char32_t left = U'a' + char32_t(strokes);
        m.strokes[left] = {double(strokes), 1};
        const int split = 60 + 20 * strokes;
        m.measured.push_back({next++,
                              ids_op::left_right,
                              {left, right},
                              {ink_box{20, 20, split - 6, 236}, ink_box{split + 6, 20, 236, 236}},
                              {},
                              {}});
    }
    m.strokes[U'n'] = {3, 1};
    const std::vector<ink_box> boxes = m.boxes_for(ids_op::left_right, {U'n', right}, 0);
    // The share 3 / 5 lies between those of 2 (0.5) and 4 (0.67) strokes.
    EXPECT_GT(boxes[0].x1, 100 + 14);
    EXPECT_LT(boxes[0].x1, 140 - 6);
    // Without the parts' strokes the unseen part gets the typical split
    // (that of 2 strokes, the middle one).
    m.strokes.clear();
    EXPECT_NEAR(m.boxes_for(ids_op::left_right, {U'n', right}, 0)[0].x1, 100 - 6, 4);
}

TEST(Align, FindsTheMoveAndTheSharedForm) {
    ink_grid shape;
    fill(shape, 60, 40, 76, 200);
    fill(shape, 60, 100, 180, 110);
    struct row {
        int dx, dy;
    };
    for (const row r : {row{0, 0}, row{7, -3}, row{-12, 12}, row{5, 0}}) {
        const ink_shift s = best_shift(shifted(shape, r.dx, r.dy), shape, 12);
        EXPECT_EQ(s.dx, -r.dx);
        EXPECT_EQ(s.dy, -r.dy);
        EXPECT_EQ(s.overlap, shape.ink());
    }
    // Three drawings of the form, moved, one with a stroke the others lack
    // and one missing a piece: the shared form, where the first stands.
    ink_grid extra = shifted(shape, 4, 2), missing = shifted(shape, -3, 5);
    fill(extra, 150, 150, 170, 160);
    for (int x = 60 - 3; x < 76 - 3; ++x)
        for (int y = 40 + 5; y < 70 + 5; ++y) missing.set(x, y, 0);
    const ink_grid shared = consensus({shape, extra, missing}, 12);
    EXPECT_EQ(shared.cells, shape.cells);
    ink_grid block;
    fill(block, 10, 20, 30, 60);
    EXPECT_DOUBLE_EQ(centre_of(block).x, 19.5);
    EXPECT_DOUBLE_EQ(centre_of(block).y, 39.5);
}

TEST(Compose, PartsOfAStandInFontGoWhereItsCharactersHaveThem) {
    // 林 is 木 beside 木; composing ⿰木口 learns from it where a left 木
    // goes, and a missing leaf is named.
    drawn_font f;
    ink_grid tree = ladder(30, 30, 226, 226), mouth;
    fill(mouth, 40, 60, 216, 80);
    fill(mouth, 40, 180, 216, 200);
    fill(mouth, 40, 60, 60, 200);
    fill(mouth, 196, 60, 216, 200);
    f.glyphs[U'\u6728'] = tree;
    f.glyphs[U'\u53E3'] = mouth;
    ink_grid lin = ladder(20, 30, 110, 226);
    const ink_grid right_tree = ladder(140, 30, 236, 226);
    for (size_t i = 0; i < lin.cells.size(); ++i) lin.cells[i] |= right_tree.cells[i];
    f.glyphs[U'\u6797'] = lin;
    ids_table table;
    std::string error;
    ASSERT_TRUE(parse_ids_table(utf8(u8"\u6797\t\u2FF0\u6728\u6728\n"), table, error));
    layout_model layout;
    layout.measure(table, f.render());
    ASSERT_EQ(layout.measured.size(), 1u);
    EXPECT_EQ(layout.measured[0].boxes[0], (ink_box{20, 30, 110, 226}));

    ids_node ids;
    ASSERT_TRUE(parse_ids(utf8(u8"\u2FF0\u6728\u53E3"), ids, error));
    ink_grid out;
    ASSERT_TRUE(compose_glyph(ids, table, layout, f.render(), compose_options{}, out, error));
    const ink_box whole = out.box();
    EXPECT_EQ(whole.x0, 20);
    EXPECT_EQ(whole.x1, 236);
    // The left part is the left 木 of 林 as it stands there.
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 256; ++y) ASSERT_EQ(out.at(x, y), lin.at(x, y)) << x << "," << y;

    ASSERT_TRUE(parse_ids(utf8(u8"\u2FF0\u6728\u83B9"), ids, error));
    out = ink_grid();
    EXPECT_FALSE(compose_glyph(ids, table, layout, f.render(), compose_options{}, out, error));
    EXPECT_EQ(error, utf8(u8"the font has no \u83B9 (U+83B9)"));
}

}  // namespace
