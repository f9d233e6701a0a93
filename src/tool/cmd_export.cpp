// glyphed-tool export: one character of a font outline file as SVG or UFO
// .glif, or every saved character into a UFO glyphs folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fontfile/curves.h"
#include "fontfile/export_glif.h"
#include "fontfile/export_svg.h"
#include "fontfile/font_reader.h"
#include "fontfile/font_store.h"
#include "tool/tool.h"

namespace {

struct ExportOptions {
    std::string font_file;
    int code = 0;
    bool all = false;
    std::string svg, glif, glif_dir, name;
    std::optional<uint32_t> unicode;
    int baseline = DEFAULT_BASELINE_ROW;
    bool points = false;
};

int usage() {
    std::fprintf(
        stderr,
        "usage: glyphed-tool export FONTFILE CODE (--svg OUT.svg | --glif OUT.glif) [--name NAME] "
        "[--unicode HEX] [--baseline ROW] [--points]\n"
        "       glyphed-tool export FONTFILE --all --glif-dir DIR [--baseline ROW]\n");
    return 2;
}

bool parse_int(const char* text, int base, long lo, long hi, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, base);
    return end != text && *end == '\0' && errno == 0 && value >= lo && value <= hi;
}

bool parse_options(int argc, char** argv, ExportOptions& o) {
    std::vector<const char*> plain;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long v = 0;
        const char* x = nullptr;
        if (a == "--all") {
            o.all = true;
        } else if (a == "--points") {
            o.points = true;
        } else if (a == "--svg" || a == "--glif" || a == "--glif-dir" || a == "--name") {
            if (!(x = value()) || !*x) return false;
            (a == "--svg"        ? o.svg
             : a == "--glif"     ? o.glif
             : a == "--glif-dir" ? o.glif_dir
                                 : o.name) = x;
        } else if (a == "--unicode") {
            if (!(x = value()) || !parse_int(x, 16, 0, 0x10FFFF, v)) return false;
            o.unicode = uint32_t(v);
        } else if (a == "--baseline") {
            if (!(x = value()) || !parse_int(x, 10, -10000, 10000, v)) return false;
            o.baseline = int(v);
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            plain.push_back(argv[i]);
        }
    }
    long code = 0;
    if (o.all) {
        if (plain.size() != 1 || o.glif_dir.empty() || !o.svg.empty() || !o.glif.empty() ||
            !o.name.empty() || o.unicode || o.points)
            return false;
    } else {
        if (plain.size() != 2 || !o.glif_dir.empty() || o.svg.empty() == o.glif.empty())
            return false;
        if (!parse_int(plain[1], 10, 0, 9999, code) || !valid_char_code(int(code))) {
            std::fprintf(stderr,
                         "export: '%s' is not a character code of rows 88..91, columns 1..94\n",
                         plain[1]);
            return false;
        }
    }
    o.font_file = plain[0];
    o.code = int(code);
    return true;
}

glyph_contours contours_of(const font_character& ch) {
    glyph_contours out;
    for (const font_contour& c : ch.contours) out.push_back(c.points);
    return out;
}

bool write_text(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok)
        std::fprintf(stderr, "export: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return ok;
}

int run_export(int argc, char** argv) {
    ExportOptions o;
    if (!parse_options(argc, argv, o)) return usage();
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!read_whole_file(o.font_file, bytes, reason)) {
        std::fprintf(stderr, "%s: %s\n", o.font_file.c_str(), reason.c_str());
        return 1;
    }
    // Every character is checked before anything is written.
    std::vector<font_character> characters;
    font_file_error error;
    if (!read_font_file(bytes.data(), bytes.size(), characters, error)) {
        std::fprintf(stderr, "%s\n", describe_font_error(o.font_file, error).c_str());
        return 1;
    }

    if (!o.all) {
        const font_character& ch = characters[size_t(char_index_of(o.code))];
        if (!o.svg.empty())
            return write_text(o.svg, svg_document(contours_of(ch), o.points)) ? 0 : 1;
        std::optional<uint32_t> unicode = o.unicode ? o.unicode : unicode_of_code(o.code);
        std::string name = o.name.empty() ? default_glyph_name(o.code, unicode) : o.name;
        return write_text(o.glif, glif_document(contours_of(ch), name, unicode, o.baseline)) ? 0
                                                                                             : 1;
    }

    if (::mkdir(o.glif_dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "export: cannot make %s: %s\n", o.glif_dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> contents;
    for (const font_character& ch : characters) {
        if (ch.contours.empty()) continue;
        int code = code_of_char_index(ch.char_index);
        std::optional<uint32_t> unicode = unicode_of_code(code);
        std::string name = default_glyph_name(code, unicode);
        std::string file = glif_file_name(name);
        if (!write_text(o.glif_dir + "/" + file,
                        glif_document(contours_of(ch), name, unicode, o.baseline)))
            return 1;
        contents.emplace_back(name, file);
    }
    if (!write_text(o.glif_dir + "/contents.plist", contents_plist(contents))) return 1;
    std::printf("%zu glyphs\n", contents.size());
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    export, "export",
    "export FONTFILE CODE (--svg OUT.svg | --glif OUT.glif) [--name NAME] [--unicode HEX] "
    "[--baseline ROW] [--points]\n"
    "export FONTFILE --all --glif-dir DIR [--baseline ROW]",
    run_export);
