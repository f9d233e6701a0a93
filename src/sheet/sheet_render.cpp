/*
 * Draws a sheet's pages as a grey raster or as SVG, and packs rasters into PNG or PDF files held
 * in strings. Both drawings take their content from page_rects and page_texts, in millimetres, so
 * a change there reaches both; the raster scales it to pixels, the SVG uses it directly.
 * Rectangles come before text and later shapes cover earlier ones, so the order of the lists
 * matters. Pages count from 0 throughout, except in the printed caption.
 */
#include "sheet/sheet_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <png.h>
#include <zlib.h>

#include "fontsource/font_glyph.h"

namespace {

// Greys of the drawing: the cells' borders, the centre guides (light
// enough for the cutting's threshold to leave out), the markers and text.
constexpr uint8_t INK = 0;
constexpr uint8_t BORDER_GREY = 110;
constexpr uint8_t GUIDE_GREY = 215;
constexpr double BORDER_MM = 0.3;
constexpr double GUIDE_MM = 0.2;
constexpr double LABEL_EM = 0.8;    // a label's em, of the label band
constexpr double CAPTION_EM = 3.2;  // mm

// A shape of the page in millimetres: a rectangle of a grey.
struct page_rect {
    double x0, y0, x1, y1;
    uint8_t grey;
};

// The page's rectangles in drawing order.
std::vector<page_rect> page_rects(const sheet_description& s, int page) {
    const sheet_geometry& g = s.geometry;
    std::vector<page_rect> r;
    // Finders: 7 x 7 modules, dark ring, light ring, dark 3 x 3 centre.
    const double m = g.finder / 7;
    // Each finder is three squares painted over one another: the full dark one, a light one a
    // module further in, and a dark one of 3 modules. With a 10 mm finder a module is about 1.43
    // mm.
    for (int corner = 0; corner < 4; corner++) {
        double cx, cy;
        g.finder_centre(corner, cx, cy);
        const double h = g.finder / 2;
        r.push_back({cx - h, cy - h, cx + h, cy + h, INK});
        r.push_back({cx - h + m, cy - h + m, cx + h - m, cy + h - m, 255});
        r.push_back({cx - 1.5 * m, cy - 1.5 * m, cx + 1.5 * m, cy + 1.5 * m, INK});
    }
    // The last page may be partly filled: of 123 cells at 100 a page, page 1 starts at cell 100
    // and has 23. For a page past the end the count is zero or less and no cells are drawn.
    const int first = page * g.columns * g.rows;
    const int count = std::min(int(s.cells.size()) - first, g.columns * g.rows);
    // Row markers on every row of the page, those without cells included,
    // so the detector always finds the same set.
    for (int row = 0; row < g.rows; row++)
        for (int side = 0; side < 2; side++) {
            double cx, cy;
            g.row_marker_centre(row, side, cx, cy);
            const double h = g.row_marker / 2;
            r.push_back({cx - h, cy - h, cx + h, cy + h, INK});
        }
    const std::vector<uint8_t> modules = sheet_code_modules(s.id, page);
    // A run of dark modules is one rectangle: no seams between them.
    for (int i = 0; i < SHEET_CODE_MODULES; i++) {
        if (!modules[size_t(i)]) continue;
        int end = i;
        while (end + 1 < SHEET_CODE_MODULES && modules[size_t(end + 1)]) end++;
        // The rectangle runs from the outer edge of the first module to that of the last: modules
        // 0 and 1, centred at 36.4 and 39.2 mm, give 35 to 40.6 mm.
        double x0, x1, cy;
        g.code_module_centre(i, x0, cy);
        g.code_module_centre(end, x1, cy);
        const double h = g.code_module / 2;
        r.push_back({x0 - h, cy - h, x1 + h, cy + h, INK});
        // Continues from the end of the run; the loop's own step then moves on to the module after
        // it.
        i = end;
    }
    for (int i = 0; i < count; i++) {
        const int row = i / g.columns, column = i % g.columns;
        double x, y;
        g.cell_origin(row, column, x, y);
        // Half widths, since the lines are centred on the cell's edges and middle. A border thus
        // lies 0.15 mm to each side of the edge, and neighbouring cells in a row draw their common
        // border in the same place.
        const double c = g.cell, b = BORDER_MM / 2, w = GUIDE_MM / 2;
        // Guides first: the borders lie over their ends.
        r.push_back({x + c / 2 - w, y, x + c / 2 + w, y + c, GUIDE_GREY});
        r.push_back({x, y + c / 2 - w, x + c, y + c / 2 + w, GUIDE_GREY});
        // The border lines reach half a width past the corners, so that the corners close without
        // a notch.
        r.push_back({x - b, y - b, x + c + b, y + b, BORDER_GREY});
        r.push_back({x - b, y + c - b, x + c + b, y + c + b, BORDER_GREY});
        r.push_back({x - b, y - b, x + b, y + c + b, BORDER_GREY});
        r.push_back({x + c - b, y - b, x + c + b, y + c + b, BORDER_GREY});
    }
    return r;
}

struct page_text {
    std::string text;  // UTF-8
    double x, y;       // the baseline's start, mm
    double em;         // mm
};

// The lead byte gives the length of each UTF-8 sequence: 0xE6 is below 0xF0 and so starts three
// bytes. A sequence that cannot be read becomes a question mark, so the rest of the text is still
// drawn.
std::vector<uint32_t> code_points_of(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::optional<uint32_t> cp = parse_character(text.substr(i, n));
        out.push_back(cp ? *cp : '?');
        i += n;
    }
    return out;
}

// The labels of the page: each cell's character centred under it, with its
// code point after it; the caption under the bottom finders.
std::vector<page_text> page_texts(const sheet_description& s, int page) {
    const sheet_geometry& g = s.geometry;
    std::vector<page_text> t;
    const int first = page * g.columns * g.rows;
    const int count = std::min(int(s.cells.size()) - first, g.columns * g.rows);
    // For a label band of 4.8 mm the em is 3.84 mm.
    const double em = g.label * LABEL_EM;
    for (int i = 0; i < count; i++) {
        const sheet_cell& cell = s.cells[size_t(first + i)];
        double x, y;
        g.cell_origin(cell.row, cell.column, x, y);
        // The baseline lies four fifths of the way down the label band, which leaves room under it
        // for descending strokes.
        const double base = y + g.cell + g.label * 0.8;
        // Both texts are placed from the cell's left edge: the character 0.4 mm in, and its code
        // 1.1 em further on at 55% of the size. Neither is measured, so the offset alone keeps
        // them apart.
        t.push_back({utf8_of(cell.code_point), x + 0.4, base, em});
        char code[16];
        std::snprintf(code, sizeof code, "%04X", unsigned(cell.code_point));
        t.push_back({code, x + 0.4 + em * 1.1, base, em * 0.55});
    }
    double cx, cy;
    // Any bottom corner would do, as only the height is used. The baseline goes 0.35 em below the
    // finders' centre, which brings the letters about level with it. The caption starts a fixed 38
    // mm left of the page's middle, whatever its length.
    g.finder_centre(1, cx, cy);
    t.push_back(
        {sheet_caption(s, page), PAGE_WIDTH_MM / 2 - 38, cy + CAPTION_EM * 0.35, CAPTION_EM});
    return t;
}

// Edges that fall inside a pixel are blended by the share of the pixel they cover. From 2.25 to
// 4.5 across, pixel 2 is covered by 0.75, pixel 3 fully and pixel 4 by half. Ink over half a white
// pixel gives 128.
void fill(page_raster& p, const page_rect& r, double scale) {
    const double x0 = r.x0 * scale, x1 = r.x1 * scale, y0 = r.y0 * scale, y1 = r.y1 * scale;
    // Clipping to the raster keeps the index below within p.grey for shapes that reach past the
    // page.
    const int px0 = std::max(0, int(std::floor(x0))), px1 = std::min(p.width, int(std::ceil(x1)));
    const int py0 = std::max(0, int(std::floor(y0))), py1 = std::min(p.height, int(std::ceil(y1)));
    for (int y = py0; y < py1; y++) {
        const double cy = std::min(y + 1.0, y1) - std::max(double(y), y0);
        for (int x = px0; x < px1; x++) {
            const double cx = std::min(x + 1.0, x1) - std::max(double(x), x0);
            const double cover = std::clamp(cx * cy, 0.0, 1.0);
            uint8_t& v = p.grey[size_t(y) * size_t(p.width) + size_t(x)];
            v = uint8_t(std::lround(v * (1 - cover) + r.grey * cover));
        }
    }
}

// The pen moves along the baseline in pixels, one advance per character. A character that no font
// has leaves a gap of half an em.
void draw_text(page_raster& p, const page_text& t, double scale, const label_fonts& fonts) {
    double pen = t.x * scale;
    const double ppem = t.em * scale;
    for (uint32_t cp : code_points_of(t.text)) {
        const installed_font* font = fonts.font_for(cp);
        if (!font) {
            pen += ppem * 0.5;
            continue;
        }
        glyph_outline outline;
        std::string reason;
        if (!font->outline(cp, outline, reason)) continue;
        const double upem = font->metrics().units_per_em;
        glyph_frame f;
        f.pixels_per_em = ppem;
        // The frame is a little larger than the em box, 1.2 em wide and 1.4 em high, and starts
        // 1.05 em above the baseline. That leaves about 0.35 em below it.
        f.width = int(std::ceil(ppem * 1.2)) + 2;
        f.height = int(std::ceil(ppem * 1.4)) + 2;
        const int left = int(std::floor(pen)), top = int(std::floor(t.y * scale - ppem * 1.05));
        // The frame sits on whole pixels, and the fractions go into the origin and baseline: a pen
        // at 100.6 gives left 100 and origin 0.6. Letter spacing is therefore not rounded to
        // pixels.
        f.origin_x = pen - left;
        f.baseline_y = t.y * scale - top;
        coverage_bitmap cover;
        if (font->render(cp, f, cover, reason)) {
            for (int y = 0; y < cover.height; y++)
                for (int x = 0; x < cover.width; x++) {
                    const int px = left + x, py = top + y;
                    if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
                    uint8_t& v = p.grey[size_t(py) * size_t(p.width) + size_t(px)];
                    // The darker value wins, so where frames overlap the empty part of one glyph
                    // does not erase its neighbour.
                    v = std::min<uint8_t>(v, uint8_t(255 - cover.at(x, y)));
                }
        }
        pen += outline.advance / upem * ppem;
    }
}

// Three decimals are a thousandth of a millimetre. Trailing zeros go first and then a bare point:
// 12.500 becomes 12.5 and 100.000 becomes 100. The point stops the stripping, so zeros of the
// whole part stay.
std::string svg_number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

}  // namespace

// The list is in order of preference, and families that cannot be opened are skipped. With none of
// them installed the sheets are still drawn, but without labels or caption.
label_fonts::label_fonts() {
    for (const char* family : {"AR PL UMing CN", "AR PL UKai CN", "WenQuanYi Zen Hei",
                               "Droid Sans Fallback", "DejaVu Sans", "Unifont"}) {
        std::string reason;
        std::unique_ptr<installed_font> f = installed_font::open_family(family, reason);
        if (f) fonts_.push_back(std::move(f));
    }
}

// The first font in the list that has the character wins. This object owns the fonts, so the
// pointer must not be used after it is gone.
const installed_font* label_fonts::font_for(uint32_t cp) const {
    for (const auto& f : fonts_)
        if (f->has_character(cp)) return f.get();
    return nullptr;
}

std::string sheet_caption(const sheet_description& s, int page) {
    return "glyphed sheet " + s.id + "  page " + std::to_string(page + 1) + "/" +
           std::to_string(s.pages);
}

// Replaces whatever the raster held, so one can be reused from page to page. At 300 dpi the page
// is 2480 x 3508 pixels. It starts white because fill blends with what is there and draw_text only
// darkens.
void render_sheet_page(const sheet_description& s, int page, double dpi, const label_fonts& fonts,
                       page_raster& p) {
    const double scale = dpi / 25.4;
    p.dpi = dpi;
    p.width = int(std::lround(PAGE_WIDTH_MM * scale));
    p.height = int(std::lround(PAGE_HEIGHT_MM * scale));
    p.grey.assign(size_t(p.width) * size_t(p.height), 255);
    for (const page_rect& r : page_rects(s, page)) fill(p, r, scale);
    for (const page_text& t : page_texts(s, page)) draw_text(p, t, scale, fonts);
}

// The viewBox has one unit per millimetre, so the page's coordinates are written without scaling.
std::string sheet_page_svg(const sheet_description& s, int page, const label_fonts& fonts) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\">\n"
        "<rect width=\"210\" height=\"297\" fill=\"#fff\"/>\n";
    for (const page_rect& r : page_rects(s, page)) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", r.grey, r.grey, r.grey);
        out += "<rect x=\"" + svg_number(r.x0) + "\" y=\"" + svg_number(r.y0) + "\" width=\"" +
               svg_number(r.x1 - r.x0) + "\" height=\"" + svg_number(r.y1 - r.y0) + "\" fill=\"" +
               colour + "\"/>\n";
    }
    // Labels as the fonts' outlines, so the file needs no font to show them.
    for (const page_text& t : page_texts(s, page)) {
        double pen = t.x;
        std::string d;
        for (uint32_t cp : code_points_of(t.text)) {
            const installed_font* font = fonts.font_for(cp);
            glyph_outline outline;
            std::string reason;
            if (!font || !font->outline(cp, outline, reason)) {
                pen += t.em * 0.5;
                continue;
            }
            const double k = t.em / font->metrics().units_per_em;
            // Turns font units into page millimetres. Font outlines count y upward from the
            // baseline and the page counts it downward, hence the subtraction. pen is captured by
            // reference, so each glyph uses its current place.
            auto at = [&](double x, double y) {
                return svg_number(pen + x * k) + " " + svg_number(t.y - y * k);
            };
            for (const outline_contour& c : outline.contours) {
                d += 'M';
                d += at(c.start_x, c.start_y);
                for (const outline_segment& seg : c.segments) {
                    // A line has one point, a quadratic curve two and a cubic three. They are
                    // written in stored order, which SVG reads as control points first and the end
                    // point last.
                    const int points = seg.step == outline_step::line        ? 1
                                       : seg.step == outline_step::quadratic ? 2
                                                                             : 3;
                    d += points == 1 ? 'L' : points == 2 ? 'Q' : 'C';
                    for (int j = 0; j < points; j++) {
                        if (j) d += ' ';
                        d += at(seg.x[j], seg.y[j]);
                    }
                }
                d += 'Z';
            }
            pen += outline.advance * k;
        }
        // One text makes one path; a text with no outlines at all leaves no element.
        if (!d.empty()) out += "<path fill=\"#000\" d=\"" + d + "\"/>\n";
    }
    return out + "</svg>\n";
}

namespace {

// libpng hands over the encoded bytes piece by piece, and they are appended to the string
// registered in png_set_write_fn.
void png_append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

// Nothing is buffered outside the string. Given a null flush function, libpng would fall back on
// its own, which takes the pointer for a FILE.
void png_no_flush(png_structp) {}

}  // namespace

// Gives an empty string when libpng cannot be set up or reports an error, so callers must test for
// that.
std::string png_of_page(const page_raster& p) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero and leads
    // to the clean-up.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "";
    }
    png_set_write_fn(png, &out, png_append, png_no_flush);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG stores the resolution in pixels per metre, and an inch is 0.0254 m: 300 dpi becomes
    // 11811. It must be set before png_write_info, which writes it out ahead of the rows.
    const auto per_metre = png_uint_32(std::lround(p.dpi / 0.0254));
    png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < p.height; y++)
        png_write_row(png, const_cast<png_bytep>(p.grey.data() + size_t(y) * size_t(p.width)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Each raster is stretched over a whole A4 page, whatever its size or dpi.
std::string pdf_of_pages(const std::vector<page_raster>& pages) {
    // Objects: 1 catalog, 2 page tree, then per page its page, contents and
    // image.
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Slot 0 stands for the free entry that opens the table. Page i takes objects 3 + 3i to 5 +
    // 3i, so page 1 has 6, 7 and 8.
    std::vector<size_t> offsets(3 + 3 * pages.size(), 0);
    // Notes the byte offset before appending, since the table at the end must point at the start
    // of each object. Every number up to the last must be written once.
    auto object = [&](size_t n, const std::string& body) {
        offsets[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); i++) kids += std::to_string(3 + 3 * i) + " 0 R ";
    object(2,
           "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    const std::string w = "595.2756", h = "841.8898";  // A4 in points
    for (size_t i = 0; i < pages.size(); i++) {
        const page_raster& p = pages[i];
        const size_t page = 3 + 3 * i, contents = page + 1, image = page + 2;
        object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                         "] /Resources << /XObject << /Im0 " + std::to_string(image) +
                         " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
        // An image fills a unit square in PDF; the matrix enlarges that square to the page, and q
        // and Q keep the change to this drawing.
        const std::string draw = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";
        object(contents,
               "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "endstream");
        // size goes in as the room available and comes back as the bytes used, hence the resize.
        // FlateDecode reads the zlib format that compress2 writes.
        uLongf size = compressBound(uLong(p.grey.size()));
        std::string packed(size, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size, p.grey.data(),
                  uLong(p.grey.size()), Z_DEFAULT_COMPRESSION);
        packed.resize(size);
        object(image, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.width) +
                          " /Height " + std::to_string(p.height) +
                          " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode "
                          "/Length " +
                          std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n";
    for (size_t n = 1; n < offsets.size(); n++) {
        char line[32];
        // A table entry must be exactly 20 bytes, as readers find entries by multiplying; the
        // space before the line break makes up the last one.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}
