// glyphed-tool export: one character of a font outline file as SVG or UFO
// .glif, or every saved character into a UFO glyphs folder.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fontfile/code_map.h"
#include "geometry/curves.h"
#include "fontfile/export_glif.h"
#include "fontfile/export_svg.h"
#include "fontfile/font_reader.h"
#include "fontfile/font_store.h"
#include "fontfile/fontfile.h"
#include "fontfile/plist.h"
#include "platform/checked_open.h"
#include "tool/options.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

// Command-line values land in one ExportOptions, which the registration at the end shares with the
// closure that calls run_export. run_export first has conflict settle which of the two forms was
// asked for, then reads and parses the whole font file before it writes anything. The single form
// picks one character by its code and writes one document, while --all walks the characters,
// writes a .glif for each that has contours and writes contents.plist last. Both forms turn a
// character into point lists through contours_of.
struct ExportOptions {
    std::string font_file;
    int code = 0;  // 0: not given
    bool all = false;
    std::string svg, glif, glif_dir, name;
    long unicode = -1;  // -1: from the code
    long baseline = DEFAULT_BASELINE_ROW;
    bool points = false;
};

// The combinations of the two forms; a message when the options conflict.
const char* conflict(const ExportOptions& o) {
    // Options that describe a single character are refused here rather than ignored. --baseline is
    // not tested, since it applies to the .glif of each character.
    if (o.all) {
        if (o.code) return "--all takes no CODE";
        if (o.glif_dir.empty()) return "--all needs --glif-dir DIR";
        // -1 stands for no --unicode, so a given code point of 0 also counts and is refused.
        if (!o.svg.empty() || !o.glif.empty() || !o.name.empty() || o.unicode >= 0 || o.points)
            return "--all takes only --glif-dir and --baseline";
        return nullptr;
    }
    if (!o.code) return "CODE is needed (or --all)";
    if (!o.glif_dir.empty()) return "--glif-dir is for --all";
    // Equal emptiness means both or neither was given. With --svg alone the test compares false
    // with true and passes; with both it compares false with false and the message is returned.
    if (o.svg.empty() == o.glif.empty()) return "give one of --svg and --glif";
    return nullptr;
}

// Gathers the point lists in the order of the character's contours. A character without contours
// gives an empty list, which the single form still writes as a document.
glyph_contours contours_of(const font_character& ch) {
    glyph_contours out;
    for (const font_contour& c : ch.contours) out.push_back(c.points);
    return out;
}

int run_export(const ExportOptions& o) {
    if (const char* message = conflict(o)) return tool_usage_error("%s", message);
    std::vector<uint8_t> bytes;
    std::string reason;
    // Messages use this label instead of the argument, because FONTFILE may be - for standard
    // input.
    const std::string label = stream_label(o.font_file, false);
    if (!read_tool_input(o.font_file, size_t(FONT_FILE_MAX_SIZE), bytes, reason))
        return tool_fail("%s: %s", label.c_str(), reason.c_str());
    // Every character is checked before anything is written.
    std::vector<font_character> characters;
    font_file_error error;
    if (!read_font_file(bytes.data(), bytes.size(), characters, error))
        return tool_fail("%s", describe_font_error(label, error).c_str());

    if (!o.all) {
        // The code becomes a position in characters. This relies on read_font_file leaving a slot
        // for each character, saved or not, so that position and char index agree.
        const font_character& ch = characters[size_t(char_index_of(o.code))];
        bool written;
        if (!o.svg.empty()) {
            written = write_tool_output(o.svg, svg_document(contours_of(ch), o.points));
        } else {
            // An explicit --unicode wins over the code's own mapping, and 0 counts as given
            // because only negative values mean absent.
            std::optional<uint32_t> unicode = o.unicode >= 0
                                                  ? std::optional<uint32_t>(uint32_t(o.unicode))
                                                  : unicode_of_code(o.code);
            // The default name is worked out from the code and the code point just settled, so
            // this has to follow the choice of unicode.
            std::string name = o.name.empty() ? default_glyph_name(o.code, unicode) : o.name;
            written = write_tool_output(
                o.glif, glif_document(contours_of(ch), name, unicode, int(o.baseline)));
        }
        if (!written) return TOOL_FAILURE;
        // The document is already written by now. An empty character therefore leaves an output
        // behind and is told apart from a failed write by its status.
        if (ch.contours.empty()) return tool_empty_result("code %d has no contours", o.code);
        return 0;
    }

    // mkdir makes one level only, so the parent of DIR must exist. EEXIST is accepted to let a
    // second export go into the same folder.
    if (::mkdir(o.glif_dir.c_str(), 0777) != 0 && errno != EEXIST)
        return tool_fail("cannot make %s: %s", o.glif_dir.c_str(), std::strerror(errno));
    // A glyphs folder that has a contents.plist (a UFO's) keeps its other
    // glyphs: the list is merged, a glyph of the same name replaced. It is
    // read before anything is written.
    const std::string contents_path = o.glif_dir + "/contents.plist";
    // Starting from an empty dict lets a folder without a contents.plist take the same path below
    // as one that has it.
    plist_value merged = plist_value::dict_value();
    struct stat st;
    if (::stat(contents_path.c_str(), &st) == 0) {
        std::vector<uint8_t> old;
        // The size limit, 64 << 20, is 64 MiB. An unreadable or malformed list stops the export
        // here, while the glyph files are still as they were.
        if (!read_file_checked(contents_path, 64 << 20, old, reason) ||
            !parse_plist(std::string(old.begin(), old.end()), merged, reason))
            return tool_fail("%s: %s", contents_path.c_str(), reason.c_str());
        // find, set and entries below treat the root as a map from glyph name to file name, so
        // another kind of plist cannot be merged.
        if (merged.type != plist_value::kind::dict)
            return tool_fail("%s: not a dict", contents_path.c_str());
    }
    size_t written = 0;
    for (const font_character& ch : characters) {
        // A character without contours is passed over entirely: an entry and file it has from an
        // earlier export stay as they are.
        if (ch.contours.empty()) continue;
        int code = code_of_char_index(ch.char_index);
        std::optional<uint32_t> unicode = unicode_of_code(code);
        std::string name = default_glyph_name(code, unicode);
        // A listed name keeps the file it already has. If the list maps A to old.glif, the new A
        // goes into old.glif and no second file for the same glyph appears.
        const plist_value* known = merged.find(name);
        std::string file = known ? known->text : glif_file_name(name);
        // A failed write returns before contents.plist is touched, so the old list stays valid,
        // though glyph files written up to then remain.
        if (!write_tool_output(o.glif_dir + "/" + file,
                               glif_document(contours_of(ch), name, unicode, int(o.baseline))))
            return TOOL_FAILURE;
        if (!known) merged.set(name, plist_value::string_value(file));
        ++written;
    }
    std::vector<std::pair<std::string, std::string>> contents;
    for (const auto& [name, file] : merged.entries) contents.emplace_back(name, file.text);
    // Written after the glyphs, so that the list never names a new file that has not been written
    // yet.
    if (!write_tool_output(contents_path, contents_plist(contents))) return TOOL_FAILURE;
    std::printf("%zu glyphs\n", written);
    if (written == 0) return tool_empty_result("no character has contours");
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    export, "export",
    "Export a character of a font outline file as SVG or UFO .glif, or all into a glyphs folder",
    "export FONTFILE CODE (--svg OUT.svg | --glif OUT.glif) [--name NAME] [--unicode HEX] "
    "[--baseline ROW] [--points]\n"
    "export FONTFILE --all --glif-dir DIR [--baseline ROW]",
    [](CLI::App& cmd) -> ToolRun {
        // CLI11 keeps references to these fields and fills them when it parses, after this lambda
        // has returned. The shared pointer held by the returned closure keeps them alive until the
        // command runs.
        auto o = std::make_shared<ExportOptions>();
        // CLI11 takes an empty string from a check as a pass. Refusing empty values lets conflict
        // read an empty field as an option that was not given.
        auto not_empty = [](const std::string& v) { return v.empty() ? "is empty" : ""; };
        cmd.add_option("FONTFILE", o->font_file, "The font outline file (-: standard input)")
            ->required()
            ->type_name("");
        add_code_option(cmd, "CODE", o->code, "The character to export");
        cmd.add_option("--svg", o->svg,
                       "Write the character as an SVG document (-: standard output)")
            ->type_name("OUT.svg")
            ->check(not_empty);
        cmd.add_option("--glif", o->glif, "Write the character as a UFO .glif (-: standard output)")
            ->type_name("OUT.glif")
            ->check(not_empty);
        cmd.add_flag("--all", o->all, "Export every saved character");
        cmd.add_option("--glif-dir", o->glif_dir,
                       "With --all: the UFO glyphs folder to write (with contents.plist)")
            ->type_name("DIR")
            ->check(not_empty);
        // A control character or broken UTF-8 would leave the .glif no XML.
        const CLI::Validator glyph_name_text(
            [](std::string& name) {
                return valid_xml_text(name)
                           ? std::string()
                           : std::string("a glyph name is UTF-8 text without control characters");
            },
            "");
        cmd.add_option("--name", o->name, "The glyph name in the .glif (default: from the code)")
            ->type_name("NAME")
            ->check(not_empty)
            ->check(glyph_name_text);
        add_unicode_option(cmd, "--unicode", o->unicode,
                           "The .glif's Unicode code point (default: from the code)")
            ->type_name("HEX");
        // The range also makes the later casts of the baseline to int exact.
        add_whole_option(cmd, "--baseline", o->baseline, -10000, 10000, 10,
                         "a grid row from -10000 to 10000",
                         "The grid row of the baseline in .glif output")
            ->type_name("ROW");
        cmd.add_flag("--points", o->points, "Mark the control points in the SVG");
        return [o] { return run_export(*o); };
    });
