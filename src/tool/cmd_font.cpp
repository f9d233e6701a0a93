// glyphed-tool font: whole glyphs from font outline files and dot-matrix
// files into a UFO 3 source, or through fontmake into an OpenType font.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/code_map.h"
#include "fontfile/export_glif.h"
#include "pipeline/font_build.h"
#include "pipeline/parallel_collect.h"
#include "fontfile/ufo_writer.h"
#include "platform/checked_open.h"
#include "tool/batch.h"
#include "tool/font_outputs.h"
#include "tool/options.h"
#include "tool/glyph_options.h"
#include "tool/sheet_sources.h"
#include "tool/source_list.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

// run_font checks the output name and other cheap conditions first, then builds settings for the
// sources, collects their glyphs and writes them. A .ufo goes straight to its place; for the other
// endings a UFO in a scratch folder is compiled by fontmake and then finished by a Python step
// into the output. The lists sources and per_source run side by side by index and have to grow
// together. Before the scratch folder exists errors return at once; after that they are kept in
// status so that the folder is still removed.
struct FontOptions {
    GlyphOptionValues picture;
    std::vector<std::string> sources;
    std::string out, map_file, css, check_against, sources_list;
    std::string sheet;  // --sheet: the sources are pictures of its pages
    // Unset means not given, which write_ufo can tell from a chosen name.
    std::optional<std::string> family, style;
    bool fit = false, centre_line = false;
    long baseline = DEFAULT_BASELINE_ROW;
    long jobs = 0;  // 0: one worker per core
};

// Lower-casing makes Font.OTF count as .otf. A name without an extension, or one that is just
// .ufo, gives an empty string, which run_font refuses. The cast matters because tolower is
// undefined for negative char values.
std::string extension_of(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The line goes through "%s", so a percent sign in a path or message is not read as a format.
int fail(const std::string& line) { return tool_fail("%s", line.c_str()); }

// Returns the exit status: 0 when the font is written, TOOL_EMPTY_RESULT when it is written but a
// glyph has no contour, and an error status otherwise.
int run_font(const FontOptions& o) {
    // Tracing a glyph takes and frees buffers of a quarter megabyte and more;
    // with the allocator's usual thresholds each one is fresh pages from the
    // kernel again (a fault per page, the heap trimmed after every glyph).
    // A build keeps them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Blocks below 32 MiB (32 << 20) now come from the heap, and free memory at its top goes back
    // to the kernel only beyond 256 MiB (256 << 20).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    const std::string ext = extension_of(o.out);
    if (ext != ".ufo" && ext != ".otf" && ext != ".ttf" && ext != ".woff2")
        return fail(o.out + ": the output must end in .ufo, .otf, .ttf or .woff2");
    if (!o.css.empty() && ext == ".ufo")
        return tool_usage_error("--css goes with a compiled font (.otf, .ttf or .woff2)");
    // Unset names are skipped. The loop goes over pointers so that the two optionals are looked at
    // in place.
    for (const std::optional<std::string>* name : {&o.family, &o.style})
        if (*name && !valid_xml_text(**name))
            return fail(
                "the family and style names must be UTF-8 text without control "
                "characters");
    std::string fontmake, error;
    // The CSS file is written last of all, so its target is tried now: a bad path then fails
    // before the sources are traced rather than after.
    if (!o.css.empty() && !css_target_writable(o.css, error)) return fail(error);
    // fontmake is looked up early for the same reason, and the path found is kept for the compile
    // step.
    if (ext != ".ufo") {
        // getenv gives null when PATH is unset, and a std::string must not be built from null,
        // hence the empty string in its place.
        const char* path = std::getenv("PATH");
        fontmake = find_on_path("fontmake", path ? path : "");
        if (fontmake.empty())
            return fail(std::string("fontmake is not installed (Debian package ") +
                        FONTMAKE_PACKAGE + ")");
    }

    code_map map;
    map.file = o.map_file;
    if (!o.map_file.empty()) {
        std::vector<uint8_t> bytes;
        std::string reason;
        int line = 0;
        if (!read_file_checked(o.map_file, MAX_SOURCE_SIZE, bytes, reason))
            return fail(o.map_file + ": " + reason);
        // The parser sets line on failure, so the message has the file:line: reason form, such as
        // names.map:12: and then the reason.
        if (!parse_code_map(std::string(bytes.begin(), bytes.end()), map, line, reason))
            return fail(o.map_file + ":" + std::to_string(line) + ": " + reason);
    }

    build_options b;
    std::string reason;
    if (!glyph_trace_options(o.picture, o.fit, o.centre_line, b.trace, reason))
        return tool_usage_error("%s", reason.c_str());
    // Taken from b.trace, so it has to come after glyph_trace_options has filled that in.
    b.picture = b.trace.legacy;
    // The sources of a list, each with its own settings, after those named
    // on the command line.
    std::vector<std::string> sources = o.sources;
    // Entry i belongs to sources[i]. Sources from the command line all start with the common trace
    // options and with no code point or list position of their own. The braces fill
    // source_settings by position, so reordering its members would break this line.
    std::vector<source_settings> per_source(sources.size(), source_settings{{}, b.trace, {}});
    if (!o.sources_list.empty()) {
        std::vector<uint8_t> bytes;
        const std::string label = stream_label(o.sources_list, false);
        if (!read_tool_input(o.sources_list, MAX_SOURCE_SIZE, bytes, reason))
            return fail(label + ": " + reason);
        std::vector<ListedSource> listed;
        int line = 0;
        if (!parse_source_list(std::string(bytes.begin(), bytes.end()), o.picture, listed, line,
                               reason)) {
            // The status is that of a usage error, but the message is printed in the file:line:
            // form to lead to the bad line of the list.
            tool_note("%s:%d: %s", label.c_str(), line, reason.c_str());
            return TOOL_USAGE_ERROR;
        }
        for (const ListedSource& l : listed) {
            source_settings own;
            own.unicode = l.unicode;
            own.listed_at = label + ":" + std::to_string(l.line);
            // The picture options come from the list line, while --fit and --centre-line come from
            // the command line and hold for each listed source alike.
            if (!glyph_trace_options(l.options, o.fit, o.centre_line, own.trace, reason)) {
                tool_note("%s:%d: %s", label.c_str(), l.line, reason.c_str());
                return TOOL_USAGE_ERROR;
            }
            // These two appends belong together: leaving one out would shift the settings of later
            // sources onto the wrong input.
            sources.push_back(l.input);
            per_source.push_back(own);
        }
    }
    // SOURCE is not marked as required to CLI11, because a --sources list alone is enough. The
    // check therefore waits until the list has been added.
    if (sources.empty()) return tool_usage_error("no SOURCE and no --sources list");
    // b holds plain pointers to per_source and, further down, to map. Both are locals of this
    // function, so b must not be used after it returns.
    b.per_source = &per_source;
    b.note = [](const std::string& source, const std::string& message) {
        tool_note("%s: %s", source.c_str(), message.c_str());
    };
    b.fit = o.fit;
    b.place = o.centre_line ? outline_place::centre_line : outline_place::ink_edge;
    b.baseline_row = int(o.baseline);
    // A null map tells the collectors that no --map was given; the empty map object itself is not
    // passed on.
    b.map = o.map_file.empty() ? nullptr : &map;
    b.for_ufo = true;
    std::vector<ufo_glyph> glyphs;
    // 0 can only mean that -j was not given, since the option accepts 1 to 4096.
    const int jobs = o.jobs ? int(o.jobs) : batch_default_jobs();
    // A new .ufo is begun first, so that the workers write its glyph files.
    ufo_start start;
    // Begun only for a .ufo output without a sheet and with more than one worker. Otherwise start
    // stays as constructed and is handed on in that state.
    if (ext == ".ufo" && o.sheet.empty() && jobs > 1) start.begin(o.out);
    // Exactly one of the two collectors runs. The sheet one takes neither jobs nor start, which is
    // why begin is skipped for a sheet.
    if (!o.sheet.empty() ? !collect_sheet_glyphs(o.sources, o.sheet, b, glyphs, error)
                         : !collect_glyphs_in_workers(sources, b, jobs, glyphs, error, &start))
        return fail(error);
    // A picture or dot-matrix glyph that traced nothing (its note said so).
    bool empty_glyph = false;
    // This searches the finished .glif text for an opening contour tag without attributes. If
    // glif_document wrote that tag differently, every glyph would count as empty.
    for (const ufo_glyph& g : glyphs)
        if (g.glif.find("<contour>") == std::string::npos) empty_glyph = true;
    note_private_use(glyphs);
    // Shared by the family check and, through settings.warnings, by write_ufo. The warnings are
    // printed only once the output has been written.
    std::vector<std::string> warnings;
    if (!o.check_against.empty() && !check_against_family(o.check_against, glyphs, warnings, error))
        return fail(error);

    ufo_settings settings;
    settings.family = o.family;
    settings.style = o.style;
    settings.baseline_row = int(o.baseline);
    settings.warnings = &warnings;
    if (ext == ".ufo") {
        if (!write_ufo(o.out, glyphs, settings, error, start)) return fail(error);
        print_font_warnings(warnings);
        std::printf("%zu glyphs into %s\n", glyphs.size(), o.out.c_str());
        // The font is complete on disk even when the empty status is returned; the status only
        // tells a script that some glyph has no outline.
        return empty_glyph ? TOOL_EMPTY_RESULT : 0;
    }

    // fontmake compiles a UFO of these glyphs alone, in a scratch folder.
    const char* tmpdir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. With TMPDIR=/var/tmp the pattern is
    // /var/tmp/glyphed-font-XXXXXX, and mkdtemp replaces the six X's.
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/glyphed-font-XXXXXX";
    // mkdtemp writes the chosen name into its argument, so it needs a writable buffer with a
    // closing zero byte.
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!::mkdtemp(dir.data()))
        return fail(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    // Taken after mkdtemp, when the buffer holds the real folder name instead of the pattern.
    const std::string scratch = dir.data();
    const std::string ufo = scratch + "/font.ufo";
    // A web font is the CFF flavour, compressed.
    const bool cff = ext != ".ttf";
    // Both .otf and .woff2 outputs compile to font.otf, and only .ttf compiles to font.ttf.
    // finish_compiled_font then makes the output from that file.
    const std::string compiled = scratch + (cff ? "/font.otf" : "/font.ttf");
    // No return may be added between here and remove_all, or the scratch folder would be left
    // behind.
    int status = 0;
    std::string python;
    if (!write_ufo(ufo, glyphs, settings, error)) {
        status = fail(error);
    } else {
        // The conditions that follow run in order and stop at the first failure: find a Python,
        // finish the font, then write the CSS. A CSS file is thus not written for a font that
        // could not be finished.
        fontmake_result r = run_fontmake(fontmake, ufo, compiled, cff);
        if (!r.ok) {
            // fontmake's own messages are shown only when it fails.
            std::fputs(r.messages.c_str(), stderr);
            status = fail(o.out + ": fontmake failed; nothing written");
        } else if ((python = finishing_python(fontmake, ext == ".woff2", error)).empty() ||
                   !finish_compiled_font(python, compiled, o.out, ext == ".woff2", error) ||
                   (!o.css.empty() && !write_font_css(o.css, o.out, glyphs, settings, error))) {
            status = fail(error);
        } else {
            print_font_warnings(warnings);
            std::printf("%zu glyphs into %s\n", glyphs.size(), o.out.c_str());
            if (empty_glyph) status = TOOL_EMPTY_RESULT;
        }
    }
    // With an error_code, remove_all does not throw, and a folder that cannot be removed does not
    // change the status of a finished build.
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return status;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    font, "font",
    "Build a UFO 3 source or an OpenType font from font outline files, dot-matrix files and "
    "pictures",
    "font SOURCE... -o OUT.ufo|OUT.otf|OUT.ttf|OUT.woff2 [--css OUT.css] [--family NAME] "
    "[--style NAME] [--map FILE] [--check-against FAMILY] [--fit] [--centre-line] [--baseline ROW] "
    "[--corners X0,Y0,X1,Y1,X2,Y2,X3,Y3] [--threshold auto|otsu|N] [--invert] [--grid N] "
    "[--smooth|--no-smooth] [--legacy-resample [--perspective]] [--sources LIST]",
    [](CLI::App& cmd) -> ToolRun {
        // The options outlive this lambda through the shared pointer, because CLI11 fills them
        // later and run_font reads them after that.
        auto o = std::make_shared<FontOptions>();
        auto not_empty = [](const std::string& v) { return v.empty() ? "is empty" : ""; };
        cmd.add_option("SOURCE", o->sources,
                       "Font outline files (every saved code), dot-matrix files and pictures "
                       "(the whole glyph), and font:FAMILY:CHAR or font:FILE:CHAR (a character of "
                       "an installed font, CHAR or U+XXXX)")
            ->type_name("");
        cmd.add_option("-o,--output", o->out,
                       "The .ufo to write or update, or the .otf, .ttf or .woff2 to compile")
            ->required()
            ->type_name("OUT")
            ->check(not_empty);
        cmd.add_option("--css", o->css,
                       "A CSS file with the @font-face rule of the compiled font (unicode-range: "
                       "its code points)")
            ->type_name("OUT.css")
            ->check(not_empty);
        cmd.add_option("--check-against", o->check_against,
                       "Warn for each code point an installed family already has")
            ->type_name("FAMILY")
            ->check(not_empty);
        // As the target is an optional, it gets a value only when the option is on the command
        // line.
        cmd.add_option("--family", o->family, "The family name (default: glyphed)")
            ->type_name("NAME")
            ->check(not_empty);
        cmd.add_option("--style", o->style, "The style name (default: Regular)")
            ->type_name("NAME")
            ->check(not_empty);
        cmd.add_option("--map", o->map_file,
                       "Code points and glyph names: KEY U+XXXX [GLYPHNAME] a line, KEY a code or "
                       "a SOURCE as given")
            ->type_name("FILE")
            ->check(not_empty);
        // For every picture among the sources (the whole picture unless
        // --corners frames a part).
        add_glyph_options(cmd, o->picture);
        cmd.add_option("--sources", o->sources_list,
                       "More sources, a line each: INPUT [U+XXXX | CODE] [--corners ...] "
                       "[--threshold ...] [--invert] (# starts a comment; - for standard input)")
            ->type_name("LIST")
            ->check(not_empty);
        cmd.add_option("--sheet", o->sheet,
                       "The sheet.json of a sheet: every SOURCE is a photo or scan of one of its "
                       "pages, cell i becomes character i")
            ->type_name("SHEET.json")
            ->check(not_empty);
        cmd.add_flag("--fit", o->fit, "Fit the traced outlines with the editor's fitting");
        cmd.add_flag("--centre-line", o->centre_line,
                     "Outlines through the cells' centres, not on the ink's edge");
        add_whole_option(cmd, "--baseline", o->baseline, -10000, 10000, 10,
                         "a grid row from -10000 to 10000", "The grid row of the baseline")
            ->type_name("ROW");
        add_whole_option(cmd, "-j,--jobs", o->jobs, 1, 4096, 10, "a number of workers 1..4096",
                         "Worker processes reading and tracing the sources (default: one per core)")
            ->type_name("N");
        return [o] { return run_font(*o); };
    });
