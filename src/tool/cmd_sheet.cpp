// glyphed-tool sheet: printable A4 sheets of cells for characters written by
// hand, and the sheet.json that the cutting (font/vectorize --sheet) reads.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fontfile/code_points.h"
#include "fontsource/font_glyph.h"
#include "platform/checked_open.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_render.h"
#include "tool/options.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

struct SheetOptions {
    std::string chars, out;
    long columns = SHEET_DEFAULT_COLUMNS;
    // 0 stands for no --cell given and is handed to layout_sheet as it is; a value from the
    // command line is held to 8..100, so it cannot be 0.
    double cell = 0;
    long dpi = 300;
};

// The result keeps its dot, so "Page.PDF" gives ".pdf", and a name without an extension gives an
// empty string. The cast to unsigned char is needed because tolower is undefined for negative
// values, which bytes above 0x7F can be as plain char.
std::string lower_extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The characters of TEXT (or of the file it names), white space and
// control characters left out, each once.
bool characters_of(const std::string& value, std::vector<uint32_t>& out, std::string& reason) {
    std::string text = value;
    std::error_code ec;
    // A value that names an existing regular file is read as that file, even if it was meant as
    // text. The error_code overload makes a failed lookup, such as a text too long for a path,
    // count as "not a file" instead of throwing.
    if (std::filesystem::is_regular_file(value, ec)) {
        std::vector<uint8_t> bytes;
        if (!read_file_checked(value, 16 << 20, bytes, reason)) {
            reason = value + ": " + reason;
            return false;
        }
        text.assign(bytes.begin(), bytes.end());
    }
    std::set<uint32_t> seen;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte alone sets how many bytes are taken: 0x41 takes one, 0xC3 two, 0xE3 three.
        // Whatever fits no shorter form takes four, and the parser below has the say on the slice.
        const size_t n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : 4;
        uint32_t cp = 0;
        std::string why;
        // The length test comes first, so a sequence cut off at the end of the text is refused
        // before it is parsed. The reported byte offset counts from 0.
        if (i + n > text.size() || !parse_character_or_code_point(text.substr(i, n), cp, why)) {
            reason = "--chars: not UTF-8 text at byte " + std::to_string(i);
            return false;
        }
        i += n;
        if (cp <= 0x20 || cp == 0x7F || cp == 0x3000 || (cp >= 0x80 && cp < 0xA0)) continue;
        // The set only remembers what was seen; out keeps the order of first appearance, which
        // becomes the cell order. "abca" gives a, b, c.
        if (seen.insert(cp).second) out.push_back(cp);
    }
    if (out.empty()) {
        reason = "--chars holds no character";
        return false;
    }
    return true;
}

// NAME.ext for one page, NAME-N.ext for each of several.
std::string page_file(const std::string& out, int page, int pages) {
    // Page numbers count from 0 inside and from 1 in names: out/a.png as page 0 of 3 becomes
    // out/a-1.png, while a single page keeps the name as given.
    if (pages == 1) return out;
    std::filesystem::path p(out);
    std::filesystem::path name = p.stem();
    name += "-" + std::to_string(page + 1);
    name += p.extension();
    return (p.parent_path() / name).string();
}

int run_sheet(const SheetOptions& o) {
    const std::string ext = lower_extension(o.out);
    if (ext != ".pdf" && ext != ".png" && ext != ".svg")
        return tool_fail("%s: the output must end in .pdf, .png or .svg", o.out.c_str());
    std::vector<uint32_t> chars;
    std::string reason;
    if (!characters_of(o.chars, chars, reason)) return tool_fail("%s", reason.c_str());
    sheet_geometry geometry;
    if (!layout_sheet(int(o.columns), o.cell, geometry, reason))
        return tool_usage_error("%s", reason.c_str());
    const sheet_description sheet = describe_sheet(chars, geometry);
    if (sheet.pages > 255)
        return tool_fail("%zu characters need more than 255 pages", chars.size());

    label_fonts fonts;
    // All pages are built in memory before the first is written, and the description is added
    // last. The writing loop stops at the first failure, so a new sheet.json is written only after
    // every page file has been; pages written before the failure stay.
    std::vector<std::pair<std::string, std::string>> files;
    // A PDF needs every page's raster at the same time, since pdf_of_pages takes them together.
    // The other formats yield one file a page, so each raster is freed before the next is drawn.
    if (ext == ".pdf") {
        std::vector<page_raster> pages(size_t(sheet.pages));
        for (int p = 0; p < sheet.pages; p++)
            render_sheet_page(sheet, p, double(o.dpi), fonts, pages[size_t(p)]);
        files.emplace_back(o.out, pdf_of_pages(pages));
    } else {
        for (int p = 0; p < sheet.pages; p++) {
            std::string bytes;
            if (ext == ".svg") {
                // SVG pages are drawn without a resolution, so --dpi has no effect on them.
                bytes = sheet_page_svg(sheet, p, fonts);
            } else {
                page_raster page;
                render_sheet_page(sheet, p, double(o.dpi), fonts, page);
                bytes = png_of_page(page);
            }
            files.emplace_back(page_file(o.out, p, sheet.pages), std::move(bytes));
        }
    }
    // The name comes from the option, not from a page's file, so a.png gives a.json even when the
    // pages are a-1.png and a-2.png.
    std::filesystem::path json(o.out);
    json.replace_extension(".json");
    files.emplace_back(json.string(), sheet_json(sheet));
    for (const auto& [path, bytes] : files)
        if (!write_tool_output(path, bytes)) return TOOL_FAILURE;
    std::printf("sheet %s: %zu characters on %d page%s into %s, described in %s\n",
                sheet.id.c_str(), chars.size(), sheet.pages, sheet.pages == 1 ? "" : "s",
                o.out.c_str(), json.string().c_str());
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    sheet, "sheet",
    "Draw printable A4 sheets of cells for characters written by hand, and their sheet.json",
    "sheet --chars TEXT|FILE [--columns N] [--cell MM] [--dpi N] -o SHEET.pdf|SHEET.png|SHEET.svg",
    [](CLI::App& cmd) -> ToolRun {
        auto o = std::make_shared<SheetOptions>();
        // CLI11 takes a validator's empty string as acceptance and any other text as the error
        // message.
        auto not_empty = [](const std::string& v) { return v.empty() ? "is empty" : ""; };
        cmd.add_option("--chars", o->chars,
                       "The characters, in cell order (white space left out, each once), or a "
                       "UTF-8 file of them")
            ->required()
            ->type_name("TEXT|FILE")
            ->check(not_empty);
        cmd.add_option("-o,--output", o->out,
                       "The sheet: a PDF of every page, or a PNG or SVG a page (NAME-N.png when "
                       "there are several); SHEET.json is written beside it")
            ->required()
            ->type_name("OUT")
            ->check(not_empty);
        add_whole_option(cmd, "--columns", o->columns, 1, 40, 10, "a whole number from 1 to 40",
                         "Cells across a row (default 10)")
            ->type_name("N");
        cmd.add_option("--cell", o->cell,
                       "A cell's side in millimetres (default: 16 for 10 columns)")
            ->type_name("MM")
            ->check(CLI::Range(8.0, 100.0));
        add_whole_option(cmd, "--dpi", o->dpi, 72, 1200, 10, "a whole number from 72 to 1200",
                         "Dots per inch of PNG pages and of the PDF's page images (default 300)")
            ->type_name("N");
        return [o] { return run_sheet(*o); };
    });
