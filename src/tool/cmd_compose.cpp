// glyphed-tool compose: a character made from the parts of an installed
// font, written as a dot-matrix file, a picture, an SVG or .glif on the
// ink's edge, or a glyph of a UFO.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/compose.h"
#include "compose/font_parts.h"
#include "compose/ids_table.h"
#include "fontfile/code_map.h"
#include "fontfile/export_glif.h"
#include "fontfile/placed_documents.h"
#include "fontfile/ufo_writer.h"
#include "fontsource/font_glyph.h"
#include "model/model.h"
#include "pipeline/glyph_outlines.h"
#include "tool/grid_outputs.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

struct ComposeOptions {
    std::string ids, font, out = "-", unicode;
    bool fit = false;
};

// Case counts, so "A.SVG" does not end with ".svg". The size test comes first because the
// subtraction would wrap for a string shorter than the tail.
bool ends_with(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The output kind and the code point are settled first, so a bad command line ends before any
// composing. The composed cells then go straight out as a matrix or PNG, or through the global
// glyph and the tracer for the three outline kinds.
int run_compose(const ComposeOptions& o) {
    enum class kind { matrix, png, svg, glif, ufo } out_kind;
    if (o.out == "-" || ends_with(o.out, ".dm")) {
        out_kind = kind::matrix;
    } else if (ends_with(o.out, ".png")) {
        out_kind = kind::png;
    } else if (ends_with(o.out, ".svg")) {
        out_kind = kind::svg;
    } else if (ends_with(o.out, ".glif")) {
        out_kind = kind::glif;
    } else if (ends_with(o.out, ".ufo")) {
        out_kind = kind::ufo;
    } else {
        return tool_usage_error("%s: the output must end in .dm, .png, .svg, .glif or .ufo",
                                o.out.c_str());
    }
    std::optional<uint32_t> unicode;
    if (!o.unicode.empty()) {
        unicode = parse_character(o.unicode);
        if (!unicode)
            return tool_usage_error("--unicode %s: not U+XXXX or a character", o.unicode.c_str());
    }

    ids_node ids;
    std::string reason;
    if (!parse_ids(o.ids, ids, reason)) return tool_fail("%s: %s", o.ids.c_str(), reason.c_str());
    // An explicit --unicode wins over the table. A zero from the table means no character is
    // known, and unicode then stays empty.
    if (!unicode)
        if (const char32_t known = builtin_ids_table().character_of(ids)) unicode = known;
    // Static keeps these 65536 bytes off the stack.
    static uint8_t cells[256 * 256];
    if (!compose_with_font(ids, o.font, DEFAULT_BASELINE_ROW, cells, reason))
        return tool_fail("%s", reason.c_str());

    // The matrix and PNG branches return before tracing, so --fit and the code point do not affect
    // them.
    if (out_kind == kind::matrix) {
        const std::vector<uint8_t> bytes = matrix_bytes(cells);
        return write_tool_output(o.out, bytes.data(), bytes.size()) ? 0 : TOOL_FAILURE;
    }
    if (out_kind == kind::png) {
        std::string png;
        if (!grid_png_bytes(cells, png)) return tool_fail("%s: PNG encoding failed", o.out.c_str());
        return write_tool_output(o.out, png) ? 0 : TOOL_FAILURE;
    }
    // trace_glyph_outlines takes no bitmap argument and works on the global glyph, so the cells
    // must be copied there first. cells is a true array here, so sizeof gives the whole grid and
    // not a pointer's size.
    std::memcpy(glyph.glyph_bitmap, cells, sizeof cells);
    const std::vector<placed_contour> placed =
        place_glyph(trace_glyph_outlines(o.fit), outline_place::ink_edge);
    const std::string name = unicode ? glyph_name_of(*unicode) : "composed";
    // The baseline row must be the one given to compose_with_font, or the outline would sit at a
    // different height than it was composed for. The same text serves as the .glif file and as the
    // glyph inside the UFO.
    const std::string glif =
        glif_placed_document(placed, name, unicode, DEFAULT_BASELINE_ROW, glif_numbers::binary_256);
    if (out_kind == kind::svg) return write_tool_output(o.out, svg_placed_document(placed)) ? 0 : 1;
    if (out_kind == kind::glif) return write_tool_output(o.out, glif) ? 0 : TOOL_FAILURE;
    // The UFO holds this single glyph, with the description as typed recorded as its origin.
    ufo_glyph g;
    g.name = name;
    g.unicode = unicode;
    g.glif = glif;
    g.origin = o.ids;
    std::string error;
    if (!write_ufo(o.out, {g}, ufo_settings{}, error)) return tool_fail("%s", error.c_str());
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    compose, "compose",
    "Compose a character from the parts of an installed font, laid out as that font lays them",
    "compose IDS --font FAMILY|FILE [-o OUT.dm|OUT.png|OUT.svg|OUT.glif|NAME.ufo] "
    "[--unicode U+XXXX] [--fit]",
    [](CLI::App& cmd) -> ToolRun {
        // The options are bound by reference to these fields and filled in when the command line
        // is parsed, after this lambda has returned. The returned closure shares ownership, which
        // keeps them alive until the run.
        auto o = std::make_shared<ComposeOptions>();
        // For a CLI11 check an empty return means the value is accepted and other text is the
        // error. Without it, an empty --unicode would pass for one not given, since run_compose
        // tests only for an empty string.
        auto not_empty = [](const std::string& v) { return v.empty() ? "is empty" : ""; };
        cmd.add_option("IDS", o->ids,
                       "The ideographic description sequence: operators (side by side, above "
                       "and below, surrounding, overlaid) and the characters of the parts")
            ->required()
            ->type_name("");
        cmd.add_option("--font", o->font, "The base font: an installed family or a font file")
            ->required()
            ->type_name("FAMILY|FILE")
            ->check(not_empty);
        cmd.add_option("-o,--output", o->out,
                       "The file to write, by its ending (default: the dot-matrix file on "
                       "standard output)")
            ->type_name("OUT")
            ->check(not_empty);
        cmd.add_option("--unicode", o->unicode,
                       "The glyph's code point in .glif and .ufo output (default: the character "
                       "the description stands for, when the table knows it)")
            ->type_name("U+XXXX")
            ->check(not_empty);
        cmd.add_flag("--fit", o->fit, "Fit the traced outlines of .svg, .glif and .ufo output");
        return [o] { return run_compose(*o); };
    });
