// glyphed-tool font: whole glyphs from font outline files and dot-matrix
// files into a UFO 3 source, or through fontmake into an OpenType font.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/code_map.h"
#include "fontfile/font_build.h"
#include "fontfile/font_store.h"
#include "fontfile/ufo_writer.h"
#include "tool/tool.h"

namespace {

struct FontOptions {
    std::vector<std::string> sources;
    std::string out, map_file;
    std::optional<std::string> family, style;
    bool fit = false, centre_line = false;
    int baseline = 224;
};

constexpr const char* USAGE =
    "usage: glyphed-tool font SOURCE... -o OUT.ufo|OUT.otf|OUT.ttf [--family NAME] [--style NAME] "
    "[--map FILE] [--fit] [--centre-line] [--baseline ROW]\n";

bool parse_options(int argc, char** argv, FontOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* x = nullptr;
        if (a == "--fit") {
            o.fit = true;
        } else if (a == "--centre-line") {
            o.centre_line = true;
        } else if (a == "-o" || a == "--map" || a == "--family" || a == "--style") {
            if (!(x = value()) || !*x) return false;
            if (a == "-o") o.out = x;
            if (a == "--map") o.map_file = x;
            if (a == "--family") o.family = x;
            if (a == "--style") o.style = x;
        } else if (a == "--baseline") {
            char* end = nullptr;
            if (!(x = value())) return false;
            long v = std::strtol(x, &end, 10);
            if (end == x || *end || v < 0 || v > 255) return false;
            o.baseline = int(v);
        } else if (a.size() > 1 && a[0] == '-') {
            return false;
        } else {
            o.sources.push_back(a);
        }
    }
    return !o.sources.empty() && !o.out.empty();
}

std::string extension_of(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

int fail(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
}

int run_font(int argc, char** argv) {
    FontOptions o;
    if (!parse_options(argc, argv, o)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string ext = extension_of(o.out);
    if (ext != ".ufo" && ext != ".otf" && ext != ".ttf")
        return fail(o.out + ": the output must end in .ufo, .otf or .ttf");
    std::string fontmake;
    if (ext != ".ufo") {
        const char* path = std::getenv("PATH");
        fontmake = find_on_path("fontmake", path ? path : "");
        if (fontmake.empty())
            return fail(std::string("font: fontmake is not installed (Debian package ") +
                        FONTMAKE_PACKAGE + ")");
    }

    code_map map;
    if (!o.map_file.empty()) {
        std::vector<uint8_t> bytes;
        std::string reason;
        int line = 0;
        if (!read_whole_file(o.map_file, bytes, reason))
            return fail(o.map_file + ": " + reason);
        if (!parse_code_map(std::string(bytes.begin(), bytes.end()), map, line, reason))
            return fail(o.map_file + ":" + std::to_string(line) + ": " + reason);
    }

    build_options b;
    b.fit = o.fit;
    b.place = o.centre_line ? outline_place::centre_line : outline_place::ink_edge;
    b.baseline_row = o.baseline;
    b.map = o.map_file.empty() ? nullptr : &map;
    std::vector<ufo_glyph> glyphs;
    std::string error;
    if (!collect_glyphs(o.sources, b, glyphs, error)) return fail(error);

    ufo_settings settings;
    settings.family = o.family;
    settings.style = o.style;
    settings.baseline_row = o.baseline;
    if (ext == ".ufo") {
        if (!write_ufo(o.out, glyphs, settings, error)) return fail(error);
        std::printf("%zu glyphs into %s\n", glyphs.size(), o.out.c_str());
        return 0;
    }

    // fontmake compiles a UFO of these glyphs alone, in a scratch folder.
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/glyphed-font-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!::mkdtemp(dir.data()))
        return fail(std::string("font: cannot make a scratch folder: ") + std::strerror(errno));
    const std::string scratch = dir.data();
    const std::string ufo = scratch + "/font.ufo";
    int status = 0;
    if (!write_ufo(ufo, glyphs, settings, error)) {
        status = fail(error);
    } else {
        fontmake_result r = run_fontmake(fontmake, ufo, o.out, ext == ".otf");
        if (!r.ok) {
            std::fputs(r.messages.c_str(), stderr);
            status = fail(o.out + ": fontmake failed; nothing written");
        } else {
            std::printf("%zu glyphs into %s\n", glyphs.size(), o.out.c_str());
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return status;
}

}  // namespace

GLYPHED_TOOL_COMMAND(font, "font",
                     "font SOURCE... -o OUT.ufo|OUT.otf|OUT.ttf [--family NAME] [--style NAME] "
                     "[--map FILE] [--fit] [--centre-line] [--baseline ROW]",
                     run_font);
