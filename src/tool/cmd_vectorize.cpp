// glyphed-tool vectorize: the whole glyph of a dot-matrix file or a
// picture, every outline tracing yields (fitted with --fit), placed on the
// ink's edge and written as SVG or a UFO .glif.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/code_map.h"
#include "fontfile/code_points.h"
#include "fontfile/export_glif.h"
#include "pipeline/font_build.h"
#include "fontfile/font_store.h"
#include "pipeline/glyph_outlines.h"
#include "pipeline/picture_glyph.h"
#include "fontfile/placed_documents.h"
#include "fontsource/font_glyph.h"
#include "pipeline/font_source_glyph.h"
#include "image/picture.h"
#include "tool/options.h"
#include "tool/glyph_options.h"
#include "tool/streams.h"
#include "tool/sheet_sources.h"
#include "tool/tool.h"

namespace {

// The values as parsed. The empty strings and the -1 mean "not given", and run_vectorize fills
// those in from the output name, the input name or the font source.
struct VectorizeOptions {
    GlyphOptionValues picture;
    std::string input, out, format, name, character;
    std::string sheet;  // --sheet: INPUT is a picture of one of its pages
    bool fit = false, centre_line = false;
    long unicode = -1;  // -1: from the input's name, if it carries one
    long baseline = DEFAULT_BASELINE_ROW;
};

// The most threads one glyph's framing, threshold and smooth fits share.
constexpr int VECTORIZE_THREADS = 8;

// The size test guards the subtraction, which would wrap around for a string shorter than the
// tail. Case counts, so "A.SVG" does not end in ".svg".
bool ends_with(const std::string& s, const char* tail) {
    std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Settles the options first, so a wrong combination is reported before any input is opened. Then
// one of four sources (font character, named picture, picture from standard input, dot matrix)
// fills traced, and from there on the path is the same for all: notes, document text, write, exit
// status.
int run_vectorize(const VectorizeOptions& o) {
    // A sheet yields many glyphs, so it takes a path of its own before the options for a single
    // glyph are looked at. OUT is a folder here and has no extension to tell the format, hence the
    // default of glif.
    if (!o.sheet.empty())
        return vectorize_sheet(o.input, o.sheet, o.out, o.format.empty() ? "glif" : o.format, o.fit,
                               o.centre_line, int(o.baseline));
    // An optional rather than the raw number, so that --unicode 0 still counts as given.
    std::optional<uint32_t> given;
    if (o.unicode >= 0) given = uint32_t(o.unicode);
    if (!o.character.empty()) {
        if (given) return tool_usage_error("--char and --unicode do not go together");
        uint32_t u = 0;
        std::string why;
        if (!parse_character_or_code_point(o.character, u, why))
            return tool_usage_error("--char: %s", why.c_str());
        given = u;
    }
    // --format outranks the extension: -o a.svg --format glif writes a .glif document into a.svg.
    // The extension is consulted only when no format was given, and standard output has none to
    // consult.
    std::string format = o.format;
    if (format.empty()) {
        if (o.out == "-") return tool_usage_error("-o - needs --format svg or --format glif");
        if (ends_with(o.out, ".svg")) format = "svg";
        if (ends_with(o.out, ".glif")) format = "glif";
        if (format.empty())
            return tool_fail("%s: the output must end in .svg or .glif", o.out.c_str());
    }

    GlyphTraceOptions trace;
    std::string reason;
    if (!glyph_trace_options(o.picture, o.fit, o.centre_line, trace, reason))
        return tool_usage_error("%s", reason.c_str());
    // One glyph: its stages may share the cores.
    trace.fine.threads = std::min(usable_threads(), VECTORIZE_THREADS);

    std::vector<uint8_t> bytes;
    const std::string label = stream_label(o.input, false);
    // A named picture is read from its file as it goes; standard input is
    // read whole first.
    source_kind kind = source_kind::unknown;
    // Stays null unless open_source_file hands back an open picture; in the other cases the
    // input's content is in bytes.
    FILE* picture = nullptr;
    // font:FAMILY:CHAR: an installed font's character drawn on the grid
    const bool from_font = is_font_source(o.input);
    uint32_t font_code_point = 0;
    TracedGlyph traced;
    // The font: form is tested first, so such a name is not tried as a path. This branch fills
    // traced at once and leaves kind at unknown, which the switch below relies on.
    if (from_font) {
        if (!trace_font_source(o.input, int(o.baseline), trace, font_code_point, traced, reason))
            return tool_fail("%s: %s", o.input.c_str(), reason.c_str());
    } else if (is_stdio_name(o.input)) {
        if (!read_tool_input(o.input, MAX_SOURCE_SIZE, bytes, reason))
            return tool_fail("%s: %s", label.c_str(), reason.c_str());
        kind = kind_of_source(bytes);
    } else if (!open_source_file(o.input, kind, picture, bytes, reason)) {
        return tool_fail("%s: %s", label.c_str(), reason.c_str());
    }
    // Closes the picture on every return below. unique_ptr does not call its deleter on a null
    // pointer, so inputs without an open file need no special case.
    std::unique_ptr<FILE, int (*)(FILE*)> picture_closer(picture, std::fclose);
    switch (kind) {
        // The braces are required: without them the later case labels would jump past the
        // initialisation of memory, which C++ does not allow. The memory stream reads straight
        // from bytes, which therefore must stay unchanged until tracing is done.
        case source_kind::picture: {
            // Standard input's picture is read from memory.
            std::unique_ptr<FILE, int (*)(FILE*)> memory(
                picture ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb"), std::fclose);
            // Reached with both null only when fmemopen failed.
            if (!picture && !memory) return tool_fail("%s: cannot read it", label.c_str());
            if (!trace_picture_source(picture ? picture : memory.get(), trace, traced, reason))
                return tool_fail("%s: %s", label.c_str(), reason.c_str());
            break;
        }
        // trace_matrix_source is not handed the bytes; it works on what read_dot_matrix_bytes has
        // loaded, so the reading has to come first and succeed.
        case source_kind::dot_matrix:
            if (!read_dot_matrix_bytes(bytes))
                return tool_fail("%s: not a readable dot-matrix file", label.c_str());
            trace_matrix_source(trace, traced);
            break;
        default:
            // A font character arrives here already traced, with its kind still unknown; only
            // other inputs of unknown kind are an error.
            if (from_font) break;
            return tool_fail(
                "%s: %zu bytes: neither a picture nor a dot-matrix file (from 8,165 bytes)",
                label.c_str(), bytes.size());
    }
    // The notes go out before the document is written, so they are seen even if the write fails.
    for (const std::string& note : traced.notes) tool_note("%s: %s", label.c_str(), note.c_str());
    const std::vector<placed_contour>& placed = traced.outlines;
    std::string text;
    // The option check admits only svg and glif, and the extension test yields only these two, so
    // the else branch can take glif for granted. The code point and the glyph name matter to that
    // branch alone.
    if (format == "svg") {
        text = svg_placed_document(placed);
    } else {
        // The first source that applies wins: --char or --unicode, then the font's character, then
        // the input's name. A file uni3042.png with --unicode 3044 is written as U+3044. If none
        // gives a code point, the value stays empty.
        std::optional<uint32_t> unicode = given       ? given
                                          : from_font ? font_code_point
                                                      : code_point_of_file_name(o.input);
        // An explicit --name wins over the name derived from the code point; with neither, the
        // glyph is called "glyph".
        std::string name = !o.name.empty() ? o.name : unicode ? glyph_name_of(*unicode) : "glyph";
        text =
            glif_placed_document(placed, name, unicode, int(o.baseline), glif_numbers::binary_256);
    }
    if (!write_tool_output(o.out, text)) return TOOL_FAILURE;
    // An empty trace still leaves a complete document behind; only the exit status and the message
    // tell of it. A failed write is reported first and outranks it.
    if (placed.empty()) return tool_empty_result("%s: no outline traced", label.c_str());
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    vectorize, "vectorize",
    "Trace the whole glyph of a dot-matrix file or a picture into an SVG or a .glif on the ink's "
    "edge",
    "vectorize [--fit] [--centre-line] INPUT -o OUT.svg|OUT.glif|- [--format svg|glif] "
    "[--unicode HEX] [--char C] [--name NAME] [--baseline ROW] [--corners X0,Y0,X1,Y1,X2,Y2,X3,Y3] "
    "[--threshold auto|otsu|N] [--invert] [--grid N] [--smooth|--no-smooth] [--legacy-resample "
    "[--perspective]]",
    [](CLI::App& cmd) -> ToolRun {
        auto o = std::make_shared<VectorizeOptions>();
        auto not_empty = [](const std::string& v) { return v.empty() ? "is empty" : ""; };
        cmd.add_option("INPUT", o->input,
                       "The dot-matrix file or picture (PNG, JPEG, TIFF, PGM/PPM, PBM, BMP), told "
                       "by its content (- for standard input), or font:FAMILY:CHAR or "
                       "font:FILE:CHAR, a character of an installed font (CHAR or U+XXXX)")
            ->required()
            ->type_name("");
        cmd.add_option("-o,--output", o->out, "The .svg or .glif to write (- for standard output)")
            ->required()
            ->type_name("OUT")
            ->check(not_empty);
        cmd.add_option("--format", o->format, "svg or glif (default: from OUT's extension)")
            ->type_name("FORMAT")
            ->check(CLI::IsMember({"svg", "glif"}));
        add_glyph_options(cmd, o->picture);
        cmd.add_option("--sheet", o->sheet,
                       "The sheet.json of a sheet: INPUT is a photo or scan of one of its pages, "
                       "OUT a folder that gets a .glif (or .svg) a filled cell")
            ->type_name("SHEET.json")
            ->check(not_empty);
        cmd.add_flag("--fit", o->fit, "Fit each outline with the editor's fitting");
        cmd.add_flag("--centre-line", o->centre_line,
                     "Outlines through the cells' centres, not on the ink's edge");
        add_unicode_option(cmd, "--unicode", o->unicode,
                           "The .glif's code point (default: from INPUT's name uXXXX, uniXXXX or "
                           "U+XXXX)")
            ->type_name("HEX");
        cmd.add_option("--char", o->character,
                       "The .glif's character: itself or U+XXXX (default: from INPUT's name)")
            ->type_name("C");
        cmd.add_option("--name", o->name,
                       "The glyph name in the .glif (default: from the code point)")
            ->type_name("NAME")
            ->check(not_empty);
        add_whole_option(cmd, "--baseline", o->baseline, -10000, 10000, 10,
                         "a grid row from -10000 to 10000",
                         "The grid row of the baseline in .glif output")
            ->type_name("ROW");
        // The closure owns a share of the options, so the fields that CLI11 writes into last until
        // the run is over.
        return [o] { return run_vectorize(*o); };
    });
