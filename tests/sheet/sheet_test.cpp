// Sheets: the description and its code strip read back, the homography, and
// a page drawn, filled, turned and tilted in perspective, then found and cut
// again: cell by cell the ink where it was drawn, empty cells empty, ink
// across a border named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/headless.h"
#include "support/temp_dir.h"

#include "sheet/sheet_detect.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_render.h"

namespace {

// Builds a sheet of count + 1 cells: count consecutive characters from U+4E00, then U+20000 as the
// last one. At the default ten columns a page takes 100 cells, so small_sheet(130) gives 131 cells
// on two pages. The layout is checked with EXPECT_TRUE because gtest's ASSERT macros return
// without a value and can't be used in a function that returns one.
sheet_description small_sheet(int count, int columns = 10) {
    sheet_geometry g;
    std::string reason;
    EXPECT_TRUE(layout_sheet(columns, 0, g, reason)) << reason;
    std::vector<uint32_t> chars;
    for (int i = 0; i < count; i++) chars.push_back(0x4E00 + uint32_t(i));
    chars.push_back(0x20000);  // beyond the Basic Multilingual Plane
    return describe_sheet(chars, g);
}

// A cell size of 0 leaves the choice to layout_sheet, which settles on 16 for ten columns. A
// column count of 0 has no such meaning and is refused.
TEST(SheetLayout, LaysOutTheDefaultAndRefusesWhatDoesNotFit) {
    sheet_geometry g;
    std::string reason;
    ASSERT_TRUE(layout_sheet(10, 0, g, reason)) << reason;
    EXPECT_EQ(g.columns, 10);
    EXPECT_EQ(g.rows, 10);
    EXPECT_EQ(g.cell, 16);
    // Everything on the page, cells clear of the markers.
    double x, y;
    // The last cell is the one nearest the far corner, so if it clears the markers there, the rows
    // and columns before it do too. The label's height counts towards the cell's lower limit.
    g.cell_origin(g.rows - 1, g.columns - 1, x, y);
    EXPECT_LT(x + g.cell, PAGE_WIDTH_MM - g.margin - g.finder);
    EXPECT_LT(y + g.cell + g.label, PAGE_HEIGHT_MM - g.margin - g.finder);
    g.cell_origin(0, 0, x, y);
    EXPECT_GT(x, g.margin + g.finder);
    EXPECT_GT(y, g.margin + g.finder);

    ASSERT_TRUE(layout_sheet(5, 30, g, reason)) << reason;
    EXPECT_EQ(g.rows, 7);
    // Ten cells of 20 mm need 200 mm for the cells alone, before margins and markers are counted.
    // The reason must name the direction that failed.
    EXPECT_FALSE(layout_sheet(10, 20, g, reason));
    EXPECT_NE(reason.find("do not fit across"), std::string::npos) << reason;
    EXPECT_FALSE(layout_sheet(0, 0, g, reason));
}

TEST(SheetLayout, DescriptionAndCodeStripReadBack) {
    const sheet_description s = small_sheet(130);
    EXPECT_EQ(s.pages, 2);
    EXPECT_EQ(s.cells.size(), 131u);
    // Pages count from 0 here. Index 100 is the 101st cell and so opens the second page at row 0;
    // index 130 is the character small_sheet adds at the end.
    EXPECT_EQ(s.cells[100].page, 1);
    EXPECT_EQ(s.cells[100].row, 0);
    EXPECT_EQ(s.cells[130].code_point, 0x20000u);
    // One character fewer must give another id, since the id is what ties a photographed page to
    // its description.
    EXPECT_NE(small_sheet(129).id, s.id);

    sheet_description back;
    std::string reason;
    ASSERT_TRUE(parse_sheet_json(sheet_json(s), back, reason)) << reason;
    EXPECT_EQ(back.id, s.id);
    EXPECT_EQ(back.pages, 2);
    ASSERT_EQ(back.cells.size(), s.cells.size());
    for (size_t i = 0; i < s.cells.size(); i++) {
        EXPECT_EQ(back.cells[i].code_point, s.cells[i].code_point);
        EXPECT_EQ(back.cells[i].row, s.cells[i].row);
        EXPECT_EQ(back.cells[i].column, s.cells[i].column);
    }

    const std::string json = sheet_json(s);
    // Changes the first occurrence only, so each bad text below differs from a good description in
    // one place. If from is not in the text, find returns npos and replace throws, so a change of
    // wording in the JSON fails the test instead of passing an unaltered text to the parser.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = json;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // Each entry pairs a text with a part of the reason expected for it. The count of 3 pages is
    // refused because 131 cells at 100 a page make 2.
    const struct {
        std::string text;
        const char* says;
    } bad[] = {
        {"{\"cells\": [", "not JSON"},
        {"[1, 2]", "not a sheet description"},
        {replaced("\"pages\": 2", "\"pages\": 3"), "do not make 3 pages"},
        {replaced("\"cell_mm\": 16", "\"cell_mm\": 15"),
         "a geometry the sheet command does not make"},
        {replaced("\"U+4E00\"", "\"4E00\""), "cell 0 has no code point"},
        {replaced(s.id, "XYZ"), "no id"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.says);
        EXPECT_FALSE(parse_sheet_json(b.text, back, reason));
        EXPECT_NE(reason.find(b.says), std::string::npos) << reason;
    }

    // The code strip: id and page back; a flipped module is caught.
    std::vector<uint8_t> modules = sheet_code_modules(s.id, 1);
    std::string id;
    int page = -1;
    ASSERT_TRUE(read_sheet_code(modules, id, page));
    EXPECT_EQ(id, s.id);
    EXPECT_EQ(page, 1);
    // A module is 0 or 1, so the exclusive or turns it over. Each round starts from a fresh copy,
    // which keeps exactly one module wrong at a time and shows that no position in the strip
    // escapes the check.
    for (size_t i = 0; i < modules.size(); i++) {
        std::vector<uint8_t> flipped = modules;
        flipped[i] ^= 1;
        EXPECT_FALSE(read_sheet_code(flipped, id, page)) << "module " << i;
    }
}

TEST(SheetDetect, HomographyFromPointsIsExact) {
    // A known projective map, sampled at six points, comes back.
    const page_homography truth{{3.1, 0.4, 120, -0.3, 2.9, 80, 0.0004, -0.0002, 1}};
    std::vector<double> fx, fy, tx, ty;
    // The first entry has to name std::pair, because the list's element type is deduced from it;
    // the bare braces that follow are then converted to that type.
    for (auto [x, y] : {std::pair{0.0, 0.0},
                        {210.0, 0.0},
                        {0.0, 297.0},
                        {210.0, 297.0},
                        {15.0, 100.0},
                        {195.0, 200.0}}) {
        double u, v;
        truth.map(x, y, u, v);
        fx.push_back(x), fy.push_back(y), tx.push_back(u), ty.push_back(v);
    }
    // A projective map has eight free coefficients and six points give twelve equations, so the
    // fit has more than it needs. The samples are exact, so all the equations agree and the known
    // map must come out. Five of the nine positions compared below, such as (105, 150), were not
    // among the samples.
    page_homography h;
    ASSERT_TRUE(fit_homography(fx, fy, tx, ty, h));
    for (double x : {0.0, 105.0, 210.0})
        for (double y : {0.0, 150.0, 297.0}) {
            double a, b, c, d;
            truth.map(x, y, a, b);
            h.map(x, y, c, d);
            EXPECT_NEAR(a, c, 1e-6);
            EXPECT_NEAR(b, d, 1e-6);
        }
}

// The page drawn at 100 dpi, a block drawn into some cells, the whole seen
// through a homography (turned 10 degrees, one side nearer) on a grey table.
struct photographed_page {
    // The flat page, with the blocks already drawn in, from which the photo is sampled.
    page_raster page;
    // One grey byte per pixel, row after row, width * height in all.
    std::vector<uint8_t> photo;
    int width = 1400, height = 1700;
};

// Blackens a rectangle of one cell directly in the page raster. The factor k turns millimetres
// into pixels, about 3.94 per mm at 100 dpi, and int() cuts both edges down to whole pixels, with
// the far edge left out. Nothing is clipped, so the block must lie on the page.
void draw_block(page_raster& p, const sheet_geometry& g, int row, int column, double x0, double y0,
                double x1, double y1) {
    // x0..y1 are fractions of the cell.
    double cx, cy;
    g.cell_origin(row, column, cx, cy);
    const double k = p.dpi / 25.4;
    for (int y = int((cy + y0 * g.cell) * k); y < int((cy + y1 * g.cell) * k); y++)
        for (int x = int((cx + x0 * g.cell) * k); x < int((cx + x1 * g.cell) * k); x++)
            p.grey[size_t(y) * size_t(p.width) + size_t(x)] = 0;
}

// page_index counts from 0. The three blocks go into cells (0, 0), (0, 2) and (1, 1), so the page
// needs at least twelve cells in use for each block to fall on a character; the second page of
// small_sheet(130) has 31.
photographed_page photograph(const sheet_description& s, int page_index) {
    photographed_page out;
    label_fonts fonts;
    render_sheet_page(s, page_index, 100, fonts, out.page);
    const sheet_geometry& g = s.geometry;
    draw_block(out.page, g, 0, 0, 0.25, 0.25, 0.75, 0.75);
    draw_block(out.page, g, 0, 2, 0.1, 0.4, 0.9, 0.6);
    draw_block(out.page, g, 1, 1, 0.3, 0.0, 0.7, 0.5);  // across the top border
    // Photo pixel -> page pixel: the inverse of a turn, a scale and a tilt.
    const double t = 10 * M_PI / 180, scale = 1.25;
    // The table's grey is laid down first, and photo pixels that map outside the page keep it.
    out.photo.assign(size_t(out.width) * size_t(out.height), 90);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) {
            const double u = x - out.width / 2.0, v = y - out.height / 2.0;
            // The divisor of the perspective, varying down the photo: at v = 850, the bottom edge,
            // w is 1.102, and at the top edge 0.898. A step between photo pixels therefore covers
            // more of the page at the bottom, where the page looks smaller.
            const double w = 1 + 0.00012 * v;
            const double a = (u * std::cos(t) + v * std::sin(t)) / scale * w;
            const double b = (-u * std::sin(t) + v * std::cos(t)) / scale * w;
            const int px = int(a + out.page.width / 2.0), py = int(b + out.page.height / 2.0);
            if (px < 0 || py < 0 || px >= out.page.width || py >= out.page.height) continue;
            // Compresses the page's range as a camera would: black 0 becomes 30 and white 255
            // becomes 234, with the table's 90 in between.
            out.photo[size_t(y) * size_t(out.width) + size_t(x)] =
                uint8_t(30 + out.page.grey[size_t(py) * size_t(out.page.width) + size_t(px)] * 0.8);
        }
    return out;
}

TEST(SheetDetect, FindsAPhotographedPageAndCutsItsCells) {
    const sheet_description s = small_sheet(130);
    const photographed_page shot = photograph(s, 1);
    sheet_picture picture{shot.width, shot.height, shot.photo.data()};
    found_page found;
    std::string reason;
    ASSERT_TRUE(find_sheet_page(picture, s.geometry, found, reason)) << reason;
    EXPECT_EQ(found.id, s.id);
    EXPECT_EQ(found.page, 1);
    // Two markers for each row of the geometry, 20 for ten rows, even though the 31 characters of
    // this page fill only four rows.
    EXPECT_EQ(found.row_markers, 2 * s.geometry.rows);

    // The centre block of cell (0, 0): the middle half of the inside's
    // cells, its edges where the cell's were (to a cell or two).
    std::vector<float> sampled;
    cell_ink ink;
    sample_cell(picture, found, s.geometry, 0, 0, sampled);
    threshold_cell(sampled, ink);
    ASSERT_GT(ink.count, 0);
    EXPECT_FALSE(ink.at_border);
    // The block's edges as drawn, on whole pixels of the 100 dpi page.
    const double inside = s.geometry.cell - 2 * s.geometry.inset, k = 100 / 25.4;
    double cx, cy;
    s.geometry.cell_origin(0, 0, cx, cy);
    // Repeats the truncation of draw_block, then converts the pixel edge back to millimetres and
    // on to the 256 steps of the cell's inside. One page pixel is 0.254 mm, at least 4 steps of a
    // 16 mm cell, so comparing with the unrounded quarter could miss by more than the 2.5 allowed
    // below.
    const double lo =
        (int((cx + 0.25 * s.geometry.cell) * k) / k - cx - s.geometry.inset) / inside * 256;
    const double hi =
        (int((cx + 0.75 * s.geometry.cell) * k) / k - cx - s.geometry.inset) / inside * 256;
    const double lo_y =
        (int((cy + 0.25 * s.geometry.cell) * k) / k - cy - s.geometry.inset) / inside * 256;
    const double hi_y =
        (int((cy + 0.75 * s.geometry.cell) * k) / k - cy - s.geometry.inset) / inside * 256;
    // The box starts inside out, so the first inked cell sets all four sides. The grid is stored
    // column by column, with x * 256 + y as the index.
    int x0 = 256, x1 = -1, y0 = 256, y1 = -1;
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++)
            if (ink.cells[size_t(x) * 256 + size_t(y)])
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
    EXPECT_NEAR(x0, lo, 2.5);
    EXPECT_NEAR(y0, lo_y, 2.5);
    // x1 is the last inked column, while hi is the edge just past the block, hence the 1 added.
    EXPECT_NEAR(x1 + 1, hi, 2.5);
    EXPECT_NEAR(y1 + 1, hi_y, 2.5);

    // The bar of cell (0, 2) has ink; cell (0, 1) none, though its guides
    // and border are printed; the block of cell (1, 1) crosses its border.
    sample_cell(picture, found, s.geometry, 0, 2, sampled);
    threshold_cell(sampled, ink);
    // The bar covers 0.8 by 0.2 of its cell, which would be about 10,500 of the 65,536 grid cells
    // if the grid spanned the whole cell. The bound is about half of that.
    EXPECT_GT(ink.count, 5000);
    sample_cell(picture, found, s.geometry, 0, 1, sampled);
    threshold_cell(sampled, ink);
    EXPECT_EQ(ink.count, 0);
    sample_cell(picture, found, s.geometry, 1, 1, sampled);
    threshold_cell(sampled, ink);
    EXPECT_TRUE(ink.at_border);
}

TEST(SheetDetect, WhatIsNoSheetPageSaysWhatIsMissing) {
    const sheet_description s = small_sheet(20);
    // The tiny picture has the same grey as the white one, so only its size can account for the
    // different reason. The cases hold pointers into these vectors, which must outlive them.
    std::vector<uint8_t> white(800 * 1000, 240), dark(800 * 1000, 20), tiny(300 * 300, 240);
    const struct {
        sheet_picture picture;
        const char* says;
    } cases[] = {
        {{800, 1000, white.data()}, "found 0 of the 4 corner markers"},
        {{800, 1000, dark.data()}, "too dark"},
        {{300, 300, tiny.data()}, "too small"},
    };
    for (const auto& c : cases) {
        found_page found;
        std::string reason;
        EXPECT_FALSE(find_sheet_page(c.picture, s.geometry, found, reason));
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    }
}

// ---- the tool: glyphed-tool sheet, and the cutting of vectorize and font --sheet

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tool's status and what it wrote on standard output and error.
using ToolRun = headless::RunResult;
ToolRun run_tool(const test_support::TempDir&, const std::vector<std::string>& args) {
    return headless::run_program(GLYPHED_TOOL_BIN, args);
}

// Writes a binary PGM: a text header, then one raw byte per pixel. grey must hold width * height
// bytes, row by row. The stream closes on return, so the file is complete before the tool is
// started on it.
void write_pgm(const std::string& path, int width, int height, const std::vector<uint8_t>& grey) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(grey.data()), std::streamsize(grey.size()));
}

TEST(SheetTool, DrawsPagesInEachFormatWithTheirDescription) {
    test_support::TempDir dir;
    // 105 characters from a file (white space left out, 永 twice kept once):
    // two pages.
    std::string text = "\xE6\xB0\xB8 \xE6\xB0\xB8\n";
    // Spells the characters in UTF-8 by hand: the lead byte stays E4, and each 64 characters move
    // the second byte on by one. The last one, offset 103, gives 103 >> 6 = 1 and 103 & 63 = 39,
    // so E4 B9 A7, which is U+4E67.
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 104; cp++) {
        text += char(0xE4);
        text += char(0xB8 + ((cp - 0x4E00) >> 6));
        text += char(0x80 + ((cp - 0x4E00) & 0x3F));
    }
    // The temporary stream is destroyed at the end of the statement, which flushes the file before
    // the tool reads it.
    std::ofstream(dir.file("chars.txt")) << text;
    ToolRun png = run_tool(
        dir, {"sheet", "--chars", dir.file("chars.txt"), "--dpi", "72", "-o", dir.file("s.png")});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("s-1.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("s-2.png")));
    sheet_description back;
    std::string reason;
    ASSERT_TRUE(parse_sheet_json(slurp(dir.file("s.json")), back, reason)) << reason;
    EXPECT_EQ(back.pages, 2);
    ASSERT_EQ(back.cells.size(), 105u);
    EXPECT_EQ(back.cells[0].code_point, 0x6C38u);
    EXPECT_EQ(back.cells[104].code_point, 0x4E00u + 103);

    ToolRun pdf = run_tool(
        dir, {"sheet", "--chars", dir.file("chars.txt"), "--dpi", "72", "-o", dir.file("s.pdf")});
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    const std::string doc = slurp(dir.file("s.pdf"));
    // With a start position of 0, rfind can match only at the very beginning, so this tests the
    // prefix. Unlike the PNG run, which writes a file per page, the PDF holds both pages in one.
    EXPECT_EQ(doc.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(doc.find("/Count 2"), std::string::npos);
    EXPECT_NE(doc.find("startxref"), std::string::npos);
    ToolRun svg = run_tool(dir, {"sheet", "--chars", "\xE6\xB0\xB8", "-o", dir.file("one.svg")});
    ASSERT_EQ(svg.status, 0) << svg.err;
    const std::string picture = slurp(dir.file("one.svg"));
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_NE(picture.find("<path"), std::string::npos) << "the label from the font's outline";

    // Refused in turn for an unknown file ending, for text that is only white space, and for
    // twelve columns of 20 mm, which need 240 mm across. The last two write to the name t, which
    // no earlier run has used, so any file found under it is a leftover of a refused run.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"sheet", "--chars", "x", "-o", dir.file("s.txt")},
          {"sheet", "--chars", " \n", "-o", dir.file("t.png")},
          {"sheet", "--chars", "x", "--columns", "12", "--cell", "20", "-o", dir.file("t.png")}}) {
        ToolRun r = run_tool(dir, bad);
        EXPECT_NE(r.status, 0) << bad[2];
        EXPECT_FALSE(std::filesystem::exists(dir.file("t.png")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("t.json")));
    }
}

TEST(SheetTool, CutsAPhotographedPageAndRefusesWhatIsNotThatSheet) {
    test_support::TempDir dir;
    const sheet_description s = small_sheet(130);
    std::ofstream(dir.file("s.json")) << sheet_json(s);
    const photographed_page shot = photograph(s, 1);
    write_pgm(dir.file("photo.pgm"), shot.width, shot.height, shot.photo);

    // Page 2 holds cells 101..131: three with ink, one of them across its
    // border; the rest listed empty.
    ToolRun v = run_tool(dir, {"vectorize", dir.file("photo.pgm"), "--sheet", dir.file("s.json"),
                               "-o", dir.file("out")});
    ASSERT_EQ(v.status, 0) << v.err;
    // The tool counts cells from 1 over the whole sheet, so cell 101 is index 100 and its
    // character U+4E00 + 100 = U+4E64. In the file names each capital letter is followed by an
    // underscore, which makes uni4E6F into uni4E_6F_.
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/uni4E_64.glif")));  // cell 101, U+4E64
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/uni4E_66.glif")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/uni4E_6F_.glif")));  // row 2, column 2
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/contents.plist")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/uni4E_65.glif")));
    // Of the 31 cells on this page three have blocks, which leaves 28. The first empty one is cell
    // 102, between the two blocks of the first row.
    EXPECT_NE(v.err.find("28 empty cells skipped: 102 ("), std::string::npos) << v.err;
    EXPECT_NE(v.err.find("cell 112 ("), std::string::npos) << v.err;
    EXPECT_NE(v.err.find("crosses the cell's border"), std::string::npos) << v.err;
    ToolRun f = run_tool(dir, {"font", dir.file("photo.pgm"), "--sheet", dir.file("s.json"), "-o",
                               dir.file("cut.ufo")});
    ASSERT_EQ(f.status, 0) << f.err;
    // The glyph that crosses its border is reported but still kept, so it counts among the three.
    EXPECT_NE(f.out.find("3 glyphs"), std::string::npos) << f.out;

    // Not this sheet's page: one line naming the file, status 1, nothing
    // written.
    std::vector<uint8_t> white(1000 * 1200, 235);
    write_pgm(dir.file("white.pgm"), 1000, 1200, white);
    const sheet_description other = small_sheet(129);
    std::ofstream(dir.file("other.json")) << sheet_json(other);
    // 99 characters and the added one fill exactly one page. Taking over the id of s gets this
    // description past the comparison of ids, so that the refusal can only come from the photo
    // showing a page 2 that the description lacks.
    sheet_description one_page = small_sheet(99);
    one_page.id = s.id;
    std::ofstream(dir.file("one_page.json")) << sheet_json(one_page);
    std::ofstream(dir.file("broken.json")) << "{\"format\": \"glyphed-sheet\", ";
    const struct {
        std::string picture, json;
        std::string says;
    } bad[] = {
        {dir.file("white.pgm"), dir.file("s.json"), "white.pgm: no sheet markers"},
        {dir.file("photo.pgm"), dir.file("other.json"), "photo.pgm: the markers of sheet " + s.id},
        {dir.file("photo.pgm"), dir.file("one_page.json"), "photo.pgm: page 2 of sheet " + s.id},
        {dir.file("photo.pgm"), dir.file("broken.json"), "broken.json: not JSON"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.says);
        for (const char* command : {"vectorize", "font"}) {
            // All runs share these two output names, which works because every one of them must
            // fail without creating anything. A run that did leave output would also fail the
            // existence check of the later cases.
            const std::string out =
                std::string(command) == "font" ? dir.file("x.ufo") : dir.file("x");
            ToolRun r = run_tool(dir, {command, b.picture, "--sheet", b.json, "-o", out});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
            // Exactly one line break means one line of message, with no second error following
            // from the first.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

}  // namespace
