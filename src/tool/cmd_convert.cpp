// glyphed-tool convert: opens a glyph as the open commands do (reading,
// resampling, tracing, optional fitting, library rebuild) and saves the
// library into a font outline file as the save command would. With --batch
// LIST it converts every glyph the list names into the one font file of the
// typeface, as one convert per line would, writing the file once per
// BATCH_CHUNK lines.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fit/library_rebuild.h"
#include "fontfile/definition.h"
#include "fontfile/font_store.h"
#include "fontfile/layout.h"
#include "image/picture.h"
#include "model/model.h"
#include "platform/checked_open.h"
#include "platform/files.h"
#include "tool/glyph_input.h"
#include "tool/options.h"
#include "tool/picture_options.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

// The library keeps at most STORE_SLOT_LIMIT outlines of SLOT_POINTS points.
constexpr const char* CUT_GLYPH_WARNING =
    "stored %d of %d outlines (a rebuild keeps at most 7 outlines of at most 80 points each)";
static_assert(STORE_SLOT_LIMIT == 7 && SLOT_POINTS == 80);

struct ConvertOptions {
    std::string matrix, image;
    PictureFrameOptions picture;
    std::string font_dir;  // a host folder
    std::vector<std::string> drives;
    bool fit = false;
    long face = 0;
    int code = 0;
    std::string batch;  // the list file; "-" for standard input
};

// The glyph into glyph_bitmap; false after a message.
bool read_glyph(const ConvertOptions& o) {
    const std::string& name = !o.matrix.empty() ? o.matrix : o.image;
    std::string reason;
    const bool ok = !o.matrix.empty()
                        ? read_matrix_input(name, glyph.glyph_bitmap, reason)
                        : read_scan_input(name, o.picture, glyph.glyph_bitmap, reason);
    if (!ok) tool_fail("%s: %s", stream_label(name, false).c_str(), reason.c_str());
    return ok;
}

// The host path of the typeface's font file: in --font-dir, or in the
// directory the definition file names. False after a message.
bool font_file_path(const ConvertOptions& o, std::string& host_path) {
    char name[32];
    std::snprintf(name, sizeof name, "foutline.e0%1d", int(o.face - 1));
    if (!o.font_dir.empty()) {
        host_path = o.font_dir + "/" + name;
        return true;
    }
    char font_dir[FONT_DIR_BUFFER_SIZE];
    switch (read_definition_file(font_dir)) {
        case FontDirStatus::Missing:
            tool_fail("no kelm.def");
            return false;
        case FontDirStatus::Bad:
            tool_fail("kelm.def err");
            return false;
        case FontDirStatus::Ok:
            break;
    }
    if (!dos_to_host_path(font_file_dos_name(font_dir, int(o.face)).c_str(), host_path)) {
        tool_fail("can't open font file: %s does not map to a host folder", font_dir);
        return false;
    }
    return true;
}

// One line of a batch list: CODE INPUT [X0,Y0,X1,Y1,X2,Y2,X3,Y3].
struct BatchEntry {
    int line = 0;
    int code = 0;
    ConvertOptions glyph;  // matrix, or image and corners
};

// Splits text at blanks; a word starting with '#' ends the line.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || text[i] == '#') break;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// The list's good lines one at a time to take (false from it stops the
// reading); false after a message naming the first bad line. Nothing is
// kept from line to line.
bool scan_batch_list(FILE* in, const char* shown, const std::function<bool(BatchEntry&)>& take) {
    std::string text;
    bool ok = true;
    int line = 0;
    for (int ch = 0; ok && ch != EOF;) {
        text.clear();
        while ((ch = std::fgetc(in)) != EOF && ch != '\n') text += char(ch);
        if (ch == EOF && text.empty()) break;
        ++line;
        const std::vector<std::string> words = words_of(text);
        if (words.empty()) continue;
        BatchEntry e;
        e.line = line;
        long code = 0;
        if (words.size() > 3) {
            tool_fail("%s: line %d: wants CODE INPUT [X0,Y0,X1,Y1,X2,Y2,X3,Y3]", shown, line);
        } else if (!parse_whole(words[0], 10, 0, 9999, code) || !valid_char_code(int(code))) {
            tool_fail("%s: line %d: '%s' is not a character code of rows 88..91, columns 1..94",
                      shown, line, words[0].c_str());
        } else if (words.size() < 2) {
            tool_fail("%s: line %d: no input file after the code", shown, line);
        } else if (words.size() == 3 && !parse_corners(words[2].c_str(), e.glyph.picture.corners)) {
            tool_fail("%s: line %d: '%s' is not eight comma-separated 16-bit numbers", shown, line,
                      words[2].c_str());
        } else {
            e.code = int(code);
            e.glyph.picture.has_corners = words.size() == 3;
            (words.size() == 3 ? e.glyph.image : e.glyph.matrix) = words[1];
            if (!take(e)) return false;
            continue;
        }
        ok = false;
    }
    if (ok && std::ferror(in)) {
        tool_fail("%s: %s", shown, std::strerror(errno));
        ok = false;
    }
    return ok;
}

// The list opened for two readings: a file (a regular file only), or
// standard input kept in a temporary file as it is read. Null after a message.
FILE* open_batch_list(const std::string& name) {
    if (name != "-") {
        std::string reason;
        FILE* in = open_checked(name, ANY_SIZE, reason);
        if (!in) tool_fail("%s: %s", name.c_str(), reason.c_str());
        return in;
    }
    FILE* kept = std::tmpfile();
    if (!kept) {
        tool_fail("standard input: cannot keep it in a temporary file: %s", std::strerror(errno));
        return nullptr;
    }
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
        if (std::fwrite(chunk, 1, n, kept) != n) break;
    if (std::ferror(stdin) || std::ferror(kept) || std::fflush(kept) != 0) {
        tool_fail("standard input: %s", std::strerror(errno));
        std::fclose(kept);
        return nullptr;
    }
    return kept;
}

// The lines converted and saved at a time: the font file is read and
// written once per this many, so a list of any length costs the memory of
// this many glyphs.
constexpr size_t BATCH_CHUNK = 256;

struct BatchOutcome {
    bool failed = false, empty = false, cut = false;
};

// Each glyph is converted from the state a run of its own starts in; the
// font file is read and written under its lock, with the characters placed
// in list order as one save per line would place them. What each line's
// own run would print comes after the write, line by line.
void convert_batch_chunk(const ConvertOptions& o, const std::string& host_path,
                         std::vector<BatchEntry>& entries, BatchOutcome& outcome) {
    struct Converted {
        std::string failure;  // why the glyph could not be read
        StrokeLibrary lib{};
        int write = -1;  // its entry in writes
    };
    std::vector<Converted> converted(entries.size());
    std::vector<FontCharacterWrite> writes;
    for (size_t i = 0; i < entries.size(); ++i) {
        ConvertOptions& g = entries[i].glyph;
        const std::string& name = !g.matrix.empty() ? g.matrix : g.image;
        // The command's picture options apply to every picture of the list.
        g.picture.picture = o.picture.picture;
        g.picture.perspective = o.picture.perspective;
        reset_model();
        std::string reason;
        const bool read = !g.matrix.empty()
                              ? read_matrix_input(name, glyph.glyph_bitmap, reason)
                              : read_scan_input(name, g.picture, glyph.glyph_bitmap, reason);
        if (!read) {
            converted[i].failure = stream_label(name, false) + ": " + reason;
            continue;
        }
        rebuild_library(o.fit);
        finish_rebuild();
        converted[i].lib = library;
        converted[i].write = int(writes.size());
        FontCharacterWrite w;
        w.char_index = char_index_of(entries[i].code);
        writes.push_back(w);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (converted[i].write >= 0) writes[size_t(converted[i].write)].lib = &converted[i].lib;

    std::string file_failure;
    if (!writes.empty()) {
        bool created = false;
        std::string reason;
        if (!create_font_file_if_missing(host_path, created, reason) ||
            !write_font_characters(host_path, writes, reason))
            file_failure = reason;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Converted& c = converted[i];
        if (c.write < 0) {
            tool_fail("%s", c.failure.c_str());
            outcome.failed = true;
            continue;
        }
        const FontCharacterWrite& w = writes[size_t(c.write)];
        if (!w.ok) {
            tool_fail("can't open font file: %s: %s", host_path.c_str(),
                      (file_failure.empty() ? w.reason : file_failure).c_str());
            outcome.failed = true;
            continue;
        }
        std::printf("traced_count: %d\nlib_count: %d\nfont_file: %s\n", c.lib.traced_count,
                    c.lib.lib_count, host_path.c_str());
        if (c.lib.lib_count < c.lib.traced_count) {
            std::fflush(stdout);
            tool_warning(TOOL_CUT_GLYPH, CUT_GLYPH_WARNING, c.lib.lib_count, c.lib.traced_count);
            outcome.cut = true;
        }
        if (c.lib.lib_count == 0) {
            std::fflush(stdout);
            tool_empty_result("no outline traced: code %d is saved without contours",
                              entries[i].code);
            outcome.empty = true;
        }
    }
}

// The list is read twice: once to check every line before anything is
// converted (keeping nothing, so a list of any length costs no memory), then
// to convert it BATCH_CHUNK lines at a time.
int run_convert_batch(const ConvertOptions& o) {
    FILE* in = open_batch_list(o.batch);
    if (!in) return 1;
    std::unique_ptr<FILE, int (*)(FILE*)> closer(in, std::fclose);
    const char* shown = o.batch == "-" ? "standard input" : o.batch.c_str();
    std::rewind(in);
    if (!scan_batch_list(in, shown, [](BatchEntry&) { return true; })) return 1;
    map_drives(o.drives);
    std::string host_path;
    if (!font_file_path(o, host_path)) return 1;

    BatchOutcome outcome;
    std::vector<BatchEntry> chunk;
    std::rewind(in);
    const bool read = scan_batch_list(in, shown, [&](BatchEntry& e) {
        chunk.push_back(std::move(e));
        if (chunk.size() == BATCH_CHUNK) {
            convert_batch_chunk(o, host_path, chunk, outcome);
            chunk.clear();
        }
        return true;
    });
    if (!chunk.empty()) convert_batch_chunk(o, host_path, chunk, outcome);
    if (!read) outcome.failed = true;  // the list changed between the readings
    return outcome.failed  ? TOOL_FAILURE
           : outcome.cut   ? TOOL_CUT_GLYPH
           : outcome.empty ? TOOL_EMPTY_RESULT
                           : 0;
}

int run_convert(const ConvertOptions& o) {
    if (!o.batch.empty()) {
        if (!o.matrix.empty() || !o.image.empty() || o.code != 0 || o.picture.has_corners)
            return tool_usage_error(
                "--batch takes the glyphs, codes and corners from its list: no --matrix, --image, "
                "--code or --corners");
        return run_convert_batch(o);
    }
    if (o.code == 0) return tool_usage_error("--code is required");
    if (o.matrix.empty() == o.image.empty()) return tool_usage_error("give --matrix or --image");
    if (!o.matrix.empty() && picture_options_given(o.picture))
        return tool_usage_error(
            "--corners, --threshold, --invert and --perspective are for --image or --batch");
    map_drives(o.drives);
    std::string host_path;
    if (!font_file_path(o, host_path) || !read_glyph(o)) return 1;

    rebuild_library(o.fit);
    finish_rebuild();

    bool created = false;
    std::string reason;
    if (!create_font_file_if_missing(host_path, created, reason) ||
        !write_font_character(host_path, char_index_of(o.code), library, reason))
        return tool_fail("can't open font file: %s: %s", host_path.c_str(), reason.c_str());
    library.lib_modified = 0;
    std::printf("traced_count: %d\nlib_count: %d\nfont_file: %s\n", library.traced_count,
                library.lib_count, host_path.c_str());
    // Never silent about a cut glyph: what was saved is kept, the warning
    // and the status say that outlines were left out.
    if (library.lib_count < library.traced_count) {
        std::fflush(stdout);
        return tool_warning(TOOL_CUT_GLYPH, CUT_GLYPH_WARNING, library.lib_count,
                            library.traced_count);
    }
    if (library.lib_count == 0)
        return tool_empty_result("no outline traced: code %d is saved without contours", o.code);
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    convert, "convert",
    "Open a glyph as the editor does (trace, optionally fit) and save it into a font file",
    "convert (--matrix FILE | --image FILE [--corners X0,Y0,X1,Y1,X2,Y2,X3,Y3] [--threshold "
    "N|otsu] "
    "[--invert] [--perspective]) [--fit] --face F --code C [--font-dir DIR] [--drive L=DIR ...]\n"
    "convert --face F [--fit] [--threshold N|otsu] [--invert] [--perspective] [--font-dir DIR] "
    "[--drive L=DIR ...] --batch LIST",
    [](CLI::App& cmd) -> ToolRun {
        auto o = std::make_shared<ConvertOptions>();
        CLI::Option* matrix = cmd.add_option("--matrix", o->matrix,
                                             "The glyph as a dot-matrix file (-: standard input)")
                                  ->type_name("FILE");
        // --bmp is the old name, kept.
        CLI::Option* image =
            cmd.add_option("--image,--bmp", o->image,
                           "The glyph as a scan or photo: PNG, JPEG, TIFF, PGM/PPM, PBM or BMP "
                           "(-: standard input)")
                ->type_name("FILE");
        add_picture_options(cmd, o->picture);
        matrix->excludes(image)->option_text("FILE");
        cmd.add_flag("--fit", o->fit, "Fit curves to the traced outlines");
        add_whole_option(cmd, "--face", o->face, 1, TYPEFACE_COUNT, 10, "a typeface 1..4",
                         "The typeface, 1..4: the font file foutline.e0(F-1)")
            ->required()
            ->type_name("F");
        add_code_option(cmd, "--code", o->code, "The character code to save under")->type_name("C");
        cmd.add_option("--batch", o->batch,
                       "Convert the glyphs a list names, a line each: CODE INPUT "
                       "[X0,Y0,X1,Y1,X2,Y2,X3,Y3] (a picture with corners, else a dot-matrix "
                       "file); # starts a comment; - reads the list from standard input")
            ->type_name("LIST");
        cmd.add_option("--font-dir", o->font_dir,
                       "The host folder of the font files (default: the one kelm.def names)")
            ->type_name("DIR");
        add_drive_option(cmd, o->drives);
        return [o] { return run_convert(*o); };
    });
