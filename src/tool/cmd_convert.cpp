// glyphed-tool convert: opens a glyph as the open commands do (reading,
// resampling, tracing, optional fitting, library rebuild) and saves the
// library into a font outline file as the save command would.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fit/library_rebuild.h"
#include "fontfile/definition.h"
#include "fontfile/font_store.h"
#include "fontfile/layout.h"
#include "image/resample.h"
#include "platform/files.h"
#include "tool/glyph_input.h"
#include "tool/options.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

struct ConvertOptions {
    std::string matrix, bmp;
    Frame frame{};
    std::string font_dir;  // a host folder
    std::vector<std::string> drives;
    bool fit = false;
    long face = 0;
    int code = 0;
};

// The glyph into glyph_bitmap; false after a message.
bool read_glyph(const ConvertOptions& o) {
    const std::string& name = !o.matrix.empty() ? o.matrix : o.bmp;
    std::string reason;
    const bool ok = !o.matrix.empty() ? read_matrix_input(name, glyph.glyph_bitmap, reason)
                                      : read_scan_input(name, o.frame, glyph.glyph_bitmap, reason);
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

int run_convert(const ConvertOptions& o) {
    if (o.matrix.empty() == o.bmp.empty()) return tool_usage_error("give --matrix or --bmp");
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
    if (library.lib_count == 0)
        return tool_empty_result("no outline traced: code %d is saved without contours", o.code);
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    convert, "convert",
    "Open a glyph as the editor does (trace, optionally fit) and save it into a font file",
    "convert (--matrix FILE | --bmp FILE --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3) [--fit] --face F "
    "--code C [--font-dir DIR] [--drive L=DIR ...]",
    [](CLI::App& cmd) -> ToolRun {
        auto o = std::make_shared<ConvertOptions>();
        CLI::Option* matrix = cmd.add_option("--matrix", o->matrix,
                                             "The glyph as a dot-matrix file (-: standard input)")
                                  ->type_name("FILE");
        CLI::Option* bmp =
            cmd.add_option("--bmp", o->bmp,
                           "The glyph as a BMP scan (-: standard input; needs --corners)")
                ->type_name("FILE");
        CLI::Option* corners = add_corners_option(cmd, o->frame);
        bmp->needs(corners)->option_text("FILE");
        corners->needs(bmp)->option_text("X0,Y0,X1,Y1,X2,Y2,X3,Y3");
        matrix->excludes(bmp)->option_text("FILE");
        cmd.add_flag("--fit", o->fit, "Fit curves to the traced outlines");
        add_whole_option(cmd, "--face", o->face, 1, TYPEFACE_COUNT, 10, "a typeface 1..4",
                         "The typeface, 1..4: the font file foutline.e0(F-1)")
            ->required()
            ->type_name("F");
        add_code_option(cmd, "--code", o->code, "The character code to save under")
            ->required()
            ->type_name("C");
        cmd.add_option("--font-dir", o->font_dir,
                       "The host folder of the font files (default: the one kelm.def names)")
            ->type_name("DIR");
        add_drive_option(cmd, o->drives);
        return [o] { return run_convert(*o); };
    });
