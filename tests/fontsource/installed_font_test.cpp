// Installed fonts' glyphs: the font:FAMILY:CHAR names, families through
// fontconfig, and the placement of a character on the grid and in larger
// bitmaps, checked on box.ttf (make_box_font.py), whose outlines fall on
// whole cells.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fontfile/code_points.h"
#include "fontsource/font_glyph.h"
#include "fontsource/installed_font.h"
#include "model/model.h"

namespace {

// Fixture with known outlines in a 1000-unit em, so the expected cells below can be worked out by
// hand.
const std::string BOX_FONT = std::string(GLYPHED_SOURCE_DIR) + "/tests/fontsource/box.ttf";

// The ink cells of a grid as (x, y) pairs.
std::set<std::pair<int, int>> ink_of(const std::vector<uint8_t>& cells) {
    // The grid is stored column by column: cell (x, y) is at x * 256 + y, so (64, 128) is at
    // 16512. Any non-zero value counts as ink, which is why the exact values are checked
    // separately where they matter.
    std::set<std::pair<int, int>> ink;
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++)
            if (cells[size_t(x) * 256 + size_t(y)]) ink.insert({x, y});
    return ink;
}

// Both ranges are half-open: x1 and y1 are left out, so block(64, 128, 128, 256) holds 64 * 128 =
// 8192 cells.
std::set<std::pair<int, int>> block(int x0, int x1, int y0, int y1) {
    std::set<std::pair<int, int>> s;
    for (int x = x0; x < x1; x++)
        for (int y = y0; y < y1; y++) s.insert({x, y});
    return s;
}

// A failed open is recorded by EXPECT, which does not stop the test, and null is returned; ASSERT
// cannot be used in a function that returns a value. Callers therefore assert on the result before
// using it.
std::unique_ptr<installed_font> box_font() {
    std::string error;
    std::unique_ptr<installed_font> font = installed_font::open_file(BOX_FONT, error);
    EXPECT_TRUE(font) << error;
    return font;
}

TEST(FontCharacter, CharactersAndCodePoints) {
    // nullopt marks text that must be refused. The U+ form is pinned from both ends: two digits
    // pass, while no digits, seven digits, a small u or a non-hex digit do not.
    const struct {
        const char* text;
        std::optional<uint32_t> code_point;
    } cases[] = {
        {"\xE4\xB8\xAD", 0x4E2D},  // 中 in UTF-8
        {"\xF0\xA0\x80\x80", 0x20000},
        {"U+4E2D", 0x4E2D},
        {"U+20000", 0x20000},
        {"u+20000", std::nullopt},
        {"U+10FFFD", 0x10FFFD},
        {"U+10FFFF", std::nullopt},  // a noncharacter
        {"A", 0x41},
        {":", 0x3A},
        {"", std::nullopt},
        {"\xE4\xB8\xAD\xE4\xB8\xAD", std::nullopt},  // two characters
        {"\xE4\xB8", std::nullopt},                  // cut short
        {"\xC0\x80", std::nullopt},                  // overlong
        {"\xED\xA0\x80", std::nullopt},              // a surrogate
        {"\n", std::nullopt},
        {"U+D800", std::nullopt},
        {"U+110000", std::nullopt},
        {"U+41", 0x41},
        {"U+", std::nullopt},
        {"U+0004E2D", std::nullopt},
        {"U+4G2D", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_character(c.text), c.code_point);
    }
    // Round trip through the encoder, with code points that take one, two, three and four bytes in
    // UTF-8.
    for (uint32_t cp : {0x41u, 0x3A9u, 0x4E2Du, 0x20000u, 0x10FFFDu})
        EXPECT_EQ(parse_character(utf8_of(cp)), cp);
}

TEST(FontCharacter, SourceNamesSplitAtTheLastColonBeforeACharacter) {
    // The character may itself be a colon and the font name may contain some: "font:Foo::" is Foo
    // with ':', and "font:a:b:U+41" is a:b with 'A'. An empty font name is refused, as is a
    // missing "font:" prefix.
    const struct {
        const char* source;
        const char* font;  // nullptr: refused
        uint32_t code_point;
    } cases[] = {
        {"font:AR PL UMing CN:\xE6\xB0\xB8", "AR PL UMing CN", 0x6C38},
        {"font:/usr/share/fonts/x.otf:U+20000", "/usr/share/fonts/x.otf", 0x20000},
        {"font:Foo::", "Foo", 0x3A},
        {"font:a:b:U+41", "a:b", 0x41},
        {"font:Foo", nullptr, 0},
        {"font::\xE4\xB8\xAD", nullptr, 0},
        {"font:Foo:AB", nullptr, 0},
        {"Foo:\xE4\xB8\xAD", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        font_glyph_name name;
        std::string reason;
        ASSERT_EQ(parse_font_source(c.source, name, reason), c.font != nullptr) << reason;
        // A refused source has no expected name or code point to compare.
        if (!c.font) continue;
        EXPECT_EQ(name.font, c.font);
        EXPECT_EQ(name.code_point, c.code_point);
    }
}

TEST(InstalledFont, TheEmBoxLandsOnTheGridAsTheFontBuilderMapsItBack) {
    auto font = box_font();
    ASSERT_TRUE(font);
    const font_metrics m = font->metrics();
    EXPECT_EQ(m.units_per_em, 1000);
    EXPECT_EQ(m.ascender, 880);
    EXPECT_EQ(m.descender, -120);

    // 0.256 cells a unit, x = 0 on column 0, y = 0 on the baseline row's
    // top edge: the box (250, -125)-(500, 375) is columns 64..127, rows
    // 128..255 at row 224 and 24 rows higher at row 200. U+20000 (beyond
    // the Basic Multilingual Plane) is the box 64 columns to the right, A a
    // block with a hole.
    const struct {
        uint32_t code_point;
        int baseline;
        // Worked through for U+4E00 at row 224: x runs from 250 * 0.256 = 64 to 500 * 0.256 = 128,
        // and y from 224 - 375 * 0.256 = 128 to 224 + 125 * 0.256 = 256.
        std::set<std::pair<int, int>> ink;
    } cases[] = {
        {0x4E00, 224, block(64, 128, 128, 256)},
        {0x4E00, 200, block(64, 128, 104, 232)},
        {0x20000, 224, block(128, 192, 128, 256)},
        {0x41, 224,
         [] {
             // The solid block less its hole, 256 * 128 - 128 * 64 = 24576 cells, built in place
             // because the table entry needs a finished set.
             auto s = block(0, 256, 96, 224);
             for (const auto& c : block(64, 192, 128, 192)) s.erase(c);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(code_point_text(c.code_point) + " at row " + std::to_string(c.baseline));
        // Filled with 7 so that a cell the renderer leaves unwritten shows up: it would count as
        // ink and also fail the limit of 1 below. Blank cells have to be written too.
        std::vector<uint8_t> cells(GLYPH_CELLS, 7);
        std::string reason;
        ASSERT_TRUE(render_onto_grid(*font, c.code_point, c.baseline, cells.data(), reason))
            << reason;
        EXPECT_EQ(ink_of(cells), c.ink);
        for (uint8_t v : cells) ASSERT_LE(v, 1);
    }
}

TEST(InstalledFont, RendersAtAnySizeAndPosition) {
    auto font = box_font();
    ASSERT_TRUE(font);
    std::string reason;
    // The grid four times over: the box covers 256..511 by 512..1023 whole.
    coverage_bitmap big;
    ASSERT_TRUE(font->render(0x4E00, grid_frame(224, 4), big, reason)) << reason;
    ASSERT_EQ(big.width, 1024);
    ASSERT_EQ(big.height, 1024);
    // The steps sample the bitmap instead of visiting a million pixels, yet still land next to the
    // edges: x = 255 and y = 511 are the last column and row outside the box.
    for (int y = 0; y < 1024; y += 7)
        for (int x = 0; x < 1024; x += 5) {
            // No lower limit is needed for y: the box ends at 4 * 256 = 1024, the bottom edge of
            // the bitmap.
            const bool inside = x >= 256 && x < 512 && y >= 512;
            ASSERT_EQ(big.at(x, y), inside ? 255 : 0) << x << "," << y;
        }

    // Moved by half a pixel: the edge columns and rows are half covered.
    glyph_frame f;
    // At 100 pixels an em a font unit is 0.1 pixel, so the box is 25 pixels wide and 50 high.
    f.pixels_per_em = 100;
    f.origin_x = 10.5;
    f.baseline_y = 60;
    f.width = 80;
    f.height = 80;
    coverage_bitmap small;
    ASSERT_TRUE(font->render(0x4E00, f, small, reason)) << reason;
    // x from 10.5 + 25 to 10.5 + 50, y from 60 - 37.5 to 60 + 12.5.
    EXPECT_EQ(small.at(40, 40), 255);
    // The left edge at 35.5 covers half of pixel 35, about 127.5 of 255; the tolerance allows for
    // rounding in the rasteriser. The zeros further down are the pixels just beyond each edge.
    EXPECT_NEAR(small.at(35, 40), 128, 2);
    EXPECT_NEAR(small.at(60, 40), 128, 2);
    EXPECT_NEAR(small.at(40, 22), 128, 2);
    EXPECT_NEAR(small.at(40, 72), 128, 2);
    EXPECT_EQ(small.at(34, 40), 0);
    EXPECT_EQ(small.at(61, 40), 0);
    EXPECT_EQ(small.at(40, 21), 0);
    EXPECT_EQ(small.at(40, 73), 0);

    // Everything else stays valid, so the zero width is the only ground for refusal.
    glyph_frame bad = f;
    bad.width = 0;
    EXPECT_FALSE(font->render(0x4E00, bad, small, reason));
}

TEST(InstalledFont, ABusyGlyphRendersWholeAtLargeSizes) {
    // WenQuanYi Zen Hei's U+5390 overflows FreeType's raster pool from 1024
    // pixels an em: drawn in parts, every part once, it covers what it
    // covers at 256, sixteen times over.
    std::string error;
    auto font = installed_font::open_family("WenQuanYi Zen Hei", error);
    ASSERT_TRUE(font) << error;
    double small_ink = 0, large_ink = 0;
    coverage_bitmap cover;
    ASSERT_TRUE(font->render(0x5390, grid_frame(224), cover, error)) << error;
    for (uint8_t v : cover.grey) small_ink += v;
    ASSERT_TRUE(font->render(0x5390, grid_frame(224, 4), cover, error)) << error;
    for (uint8_t v : cover.grey) large_ink += v;
    // Four times the size each way is sixteen times the area. A part left out or drawn twice would
    // shift the sum, and 0.2 percent is the room left for differences in edge coverage.
    EXPECT_NEAR(large_ink / 16, small_ink, small_ink * 0.002);
}

TEST(InstalledFont, OutlinesInFontUnits) {
    auto font = box_font();
    ASSERT_TRUE(font);
    glyph_outline outline;
    std::string reason;
    ASSERT_TRUE(font->outline(0x4E00, outline, reason)) << reason;
    EXPECT_EQ(outline.advance, 1000);
    ASSERT_EQ(outline.contours.size(), 1u);
    // This refers into outline, so it must not be used once the second outline call below refills
    // that object.
    const outline_contour& c = outline.contours[0];
    // Collecting the points in a set makes the test independent of the starting corner and the
    // direction, and a closing line back to the start adds nothing.
    std::set<std::pair<double, double>> corners{{c.start_x, c.start_y}};
    for (const outline_segment& s : c.segments) {
        EXPECT_EQ(s.step, outline_step::line);
        corners.insert({s.x[0], s.y[0]});
    }
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{
                           {250, -125}, {250, 375}, {500, 375}, {500, -125}}));
    ASSERT_TRUE(font->outline(0x41, outline, reason)) << reason;
    // The outer edge and the hole. The outline object is reused, so contours kept from the first
    // call would make this 3.
    EXPECT_EQ(outline.contours.size(), 2u);
}

TEST(InstalledFont, FamiliesByAnyOfTheirNames) {
    // Debian's fonts-arphic-uming and fonts-wqy-zenhei; the Mono family is
    // the second face of its collection.
    const struct {
        const char* family;
        const char* file_end;
        const char* face_family;
    } cases[] = {
        {"AR PL UMing CN", "uming.ttc", "AR PL UMing CN"},
        {"ar pl uming cn", "uming.ttc", "AR PL UMing CN"},
        {"WenQuanYi Zen Hei Mono", "wqy-zenhei.ttc", "WenQuanYi Zen Hei Mono"},
        {"\xE6\x96\x87\xE6\xB3\x89\xE9\xA9\xBF\xE6\xAD\xA3\xE9\xBB\x91", "wqy-zenhei.ttc",
         "WenQuanYi Zen Hei"},  // 文泉驿正黑
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        std::string error;
        std::unique_ptr<installed_font> font = installed_font::open(c.family, error);
        ASSERT_TRUE(font) << error;
        const std::string& file = font->file();
        // Guards the subtraction below: with a shorter path it would wrap around and substr would
        // throw.
        ASSERT_GE(file.size(), std::string(c.file_end).size());
        EXPECT_EQ(file.substr(file.size() - std::string(c.file_end).size()), c.file_end);
        EXPECT_TRUE(font->has_character(0x6C38));
        // The face opened is the family's own face of the collection.
        FT_Library library;
        // FreeType is asked directly, apart from the class under test, whether the reported file
        // and face index lead to the expected family. The file name alone cannot tell, since two
        // of the cases share wqy-zenhei.ttc but need different faces.
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, file.c_str(), font->face_index(), &face), 0);
        EXPECT_STREQ(face->family_name, c.face_family);
        // The face goes before the library, because closing the library also destroys the faces
        // still open in it.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
}

TEST(InstalledFont, WhatIsNotThereIsOneLineNamingIt) {
    // Supplies two paths that exist but must be refused: a script that is no font, and the folder
    // itself.
    const std::string scratch_dir = std::string(GLYPHED_SOURCE_DIR) + "/tests/fontsource";
    const struct {
        std::string source;
        const char* says;
    } cases[] = {
        {"font:Glyphed No Such Family:\xE4\xB8\xAD",
         "no installed font family Glyphed No Such Family"},
        {"font:" + BOX_FONT + ":U+4E01", "(box.ttf) has no character U+4E01"},
        {"font:AR PL UMing CN:U+10FFFD", "AR PL UMing CN (uming.ttc) has no character U+10FFFD"},
        {"font:/nonexistent/x.otf:A", "/nonexistent/x.otf: no such font file"},
        {"font:" + scratch_dir + "/make_box_font.py:A", "is not a font FreeType reads"},
        {"font:" + scratch_dir + ":A", "not a regular file"},
        {"font:Foo:AB", "not font:FAMILY:CHAR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The cells start as all ink and the code point as 7, so the checks at the end show that a
        // failed read changed neither.
        std::vector<uint8_t> cells(GLYPH_CELLS, 1);
        uint32_t cp = 7;
        std::string reason;
        EXPECT_FALSE(read_font_source(c.source, 224, cells.data(), cp, reason));
        // Only part of the message is compared, as the rest may hold a path that depends on where
        // the sources are.
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        EXPECT_EQ(cp, 7u);
        EXPECT_EQ(ink_of(cells).size(), size_t(GLYPH_CELLS));
    }
}

}  // namespace
