// glyphed-tool convert: opens a glyph as the open commands do (reading,
// resampling, tracing, optional fitting, library rebuild) and saves the
// library into a font outline file as the save command would.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/model.h"
#include "core/open_commands.h"
#include "fontfile/definition.h"
#include "fontfile/font_store.h"
#include "fontfile/layout.h"
#include "image/matrix.h"
#include "image/resample.h"
#include "image/scan_file.h"
#include "platform/checked_open.h"
#include "platform/files.h"
#include "tool/cmd_drive_option.h"
#include "tool/corners_option.h"
#include "tool/tool.h"

namespace {

constexpr const char* USAGE =
    "usage: glyphed-tool convert (--matrix FILE | --bmp FILE --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3) "
    "[--fit] "
    "--face F --code C [--font-dir DIR] [--drive L=DIR ...]\n";

struct ConvertOptions {
    const char* matrix = nullptr;
    const char* bmp = nullptr;
    const char* corners = nullptr;
    const char* font_dir = nullptr;  // a host folder
    bool fit = false;
    long face = 0;
    long code = 0;
};

bool parse_long(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0;
}

// 0 parsed, 2 usage error.
int parse_options(int argc, char** argv, ConvertOptions& o) {
    for (int i = 1; i < argc; ++i) {
        int used = parse_drive_option(argc, argv, i);
        if (used < 0) return 2;
        if (used > 0) {
            i += used - 1;
            continue;
        }
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--fit") {
            o.fit = true;
            continue;
        }
        if (!value) return 2;
        ++i;
        if (a == "--matrix")
            o.matrix = value;
        else if (a == "--bmp")
            o.bmp = value;
        else if (a == "--corners")
            o.corners = value;
        else if (a == "--font-dir")
            o.font_dir = value;
        else if (a == "--face") {
            if (!parse_long(value, o.face)) return 2;
        } else if (a == "--code") {
            if (!parse_long(value, o.code)) return 2;
        } else {
            return 2;
        }
    }
    if (!o.matrix == !o.bmp || (o.bmp && !o.corners) || (o.matrix && o.corners)) return 2;
    if (o.face < 1 || o.face > TYPEFACE_COUNT) {
        std::fprintf(stderr, "convert: the typeface must be 1..4\n");
        return 2;
    }
    if (!valid_char_code(int(o.code)) || o.code > INT16_MAX) {
        std::fprintf(stderr, "convert: %ld is not a character code of rows 88..91, columns 1..94\n",
                     o.code);
        return 2;
    }
    return 0;
}

// The glyph into glyph_bitmap; false after a message.
bool read_glyph(const ConvertOptions& o) {
    const char* path = o.matrix ? o.matrix : o.bmp;
    std::string reason;
    FILE* file = open_checked(path, ANY_SIZE, reason);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", path, reason.c_str());
        return false;
    }
    bool ok = false;
    if (o.matrix) {
        MatrixRead r = read_matrix(file, glyph.glyph_bitmap);
        if (r == MatrixRead::Ok)
            ok = true;
        else
            std::fprintf(stderr, "%s: %s\n", path,
                         r == MatrixRead::Short ? "too short for a dot-matrix file"
                                                : "cannot seek to the first record");
    } else {
        Frame frame{};
        ScanFile scan;
        ScanCheck check = read_scan_header(file, scan);
        if (!parse_corners(o.corners, frame)) {
            std::fprintf(stderr, "convert: '%s' is not eight comma-separated 16-bit numbers\n",
                         o.corners);
        } else if (check != ScanCheck::Ok) {
            std::fprintf(stderr, "%s: %s\n", path, describe_scan_check(check));
        } else {
            FrameCheck f = resample_scan(scan, frame, glyph.glyph_bitmap);
            if (f == FrameCheck::Ok)
                ok = true;
            else
                std::fprintf(stderr, "%s: %s\n", path, describe_frame_check(f));
        }
    }
    std::fclose(file);
    return ok;
}

// The host path of the typeface's font file: in --font-dir, or in the
// directory the definition file names. False after a message.
bool font_file_path(const ConvertOptions& o, std::string& host_path) {
    char name[32];
    std::snprintf(name, sizeof name, "foutline.e0%1d", int(o.face - 1));
    if (o.font_dir) {
        host_path = std::string(o.font_dir) + "/" + name;
        return true;
    }
    char font_dir[FONT_DIR_BUFFER_SIZE];
    switch (read_definition_file(font_dir)) {
        case FontDirStatus::Missing:
            std::fprintf(stderr, "no kelm.def\n");
            return false;
        case FontDirStatus::Bad:
            std::fprintf(stderr, "kelm.def err\n");
            return false;
        case FontDirStatus::Ok:
            break;
    }
    if (!dos_to_host_path(font_file_dos_name(font_dir, int(o.face)).c_str(), host_path)) {
        std::fprintf(stderr, "can't open font file: %s does not map to a host folder\n", font_dir);
        return false;
    }
    return true;
}

int run_convert(int argc, char** argv) {
    ConvertOptions o;
    if (parse_options(argc, argv, o) != 0) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string host_path;
    if (!font_file_path(o, host_path) || !read_glyph(o)) return 1;

    rebuild_library(o.fit);
    finish_rebuild();

    bool created = false;
    std::string reason;
    if (!create_font_file_if_missing(host_path, created, reason) ||
        !write_font_character(host_path, char_index_of(int(o.code)), library, reason)) {
        std::fprintf(stderr, "can't open font file: %s: %s\n", host_path.c_str(), reason.c_str());
        return 1;
    }
    library.lib_modified = 0;
    std::printf("traced_count: %d\nlib_count: %d\nfont_file: %s\n", library.traced_count,
                library.lib_count, host_path.c_str());
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    convert, "convert",
    "convert (--matrix FILE | --bmp FILE --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3) [--fit] --face F "
    "--code C [--font-dir DIR] [--drive L=DIR ...]",
    run_convert);
