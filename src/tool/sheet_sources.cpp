/*
 * Cuts pictures of sheets into glyphs, kept either in memory as UFO glyphs or written to a folder
 * as one document a glyph. Both routes go through cut_sheet_pictures, which fills a sheet_cut with
 * notes and placed outlines, and both name a glyph from its code point. They part when the cut
 * holds no glyphs: the in-memory route fails, while the folder route finishes and returns a status
 * of its own.
 */
#include "tool/sheet_sources.h"

#include <filesystem>
#include <utility>

#include "fontfile/code_map.h"
#include "fontfile/export_glif.h"
#include "fontfile/placed_documents.h"
#include "pipeline/sheet_glyphs.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

void print_notes(const sheet_cut& cut) {
    // The note is an argument, not the format, so a percent sign in it prints as it stands.
    for (const std::string& note : cut.notes) tool_warning(0, "%s", note.c_str());
}

}  // namespace

bool collect_sheet_glyphs(const std::vector<std::string>& pictures, const std::string& sheet_json,
                          const build_options& o, std::vector<ufo_glyph>& out, std::string& error) {
    sheet_cut cut;
    if (!cut_sheet_pictures(pictures, sheet_json, o.fit, o.place, cut, error)) return false;
    print_notes(cut);
    // Cleared only after a successful cut, so a failed one leaves the caller's list as it was.
    out.clear();
    for (const sheet_glyph& sg : cut.glyphs) {
        ufo_glyph g;
        g.unicode = sg.code_point;
        g.name = glyph_name_of(sg.code_point);
        g.origin = sg.origin;
        g.glif = glif_placed_document(sg.outlines, g.name, g.unicode, o.baseline_row,
                                      glif_numbers::binary_256);
        out.push_back(std::move(g));
    }
    if (out.empty()) {
        error = "every cell of the pictures is empty";
        return false;
    }
    return true;
}

int vectorize_sheet(const std::string& picture, const std::string& sheet_json,
                    const std::string& out_dir, const std::string& format, bool fit,
                    bool centre_line, int baseline_row) {
    if (out_dir == "-") return tool_usage_error("with --sheet, -o names a folder");
    sheet_cut cut;
    std::string error;
    if (!cut_sheet_pictures({picture}, sheet_json, fit,
                            centre_line ? outline_place::centre_line : outline_place::ink_edge, cut,
                            error))
        return tool_fail("%s", error.c_str());
    std::error_code ec;
    // Made only once the cut has succeeded, so a failed cut leaves no new folder behind.
    std::filesystem::create_directories(out_dir, ec);
    if (ec || !std::filesystem::is_directory(out_dir))
        return tool_fail("%s: cannot make the folder: %s", out_dir.c_str(), ec.message().c_str());
    print_notes(cut);
    const bool svg = format == "svg";
    std::vector<std::pair<std::string, std::string>> contents;
    for (const sheet_glyph& sg : cut.glyphs) {
        const std::string name = glyph_name_of(sg.code_point);
        const std::string file = svg ? name + ".svg" : glif_file_name(name);
        const std::string text = svg ? svg_placed_document(sg.outlines)
                                     : glif_placed_document(sg.outlines, name, sg.code_point,
                                                            baseline_row, glif_numbers::binary_256);
        if (!write_tool_output((std::filesystem::path(out_dir) / file).string(), text))
            return TOOL_FAILURE;
        contents.emplace_back(name, file);
    }
    // Written last, so it names only files already written; a glyph that fails to write returns
    // before this.
    if (!svg && !write_tool_output((std::filesystem::path(out_dir) / "contents.plist").string(),
                                   contents_plist(contents)))
        return TOOL_FAILURE;
    std::printf("%zu glyphs into %s\n", cut.glyphs.size(), out_dir.c_str());
    // With no glyphs, .glif output still gets its contents.plist, without entries, and the status
    // tells the caller.
    if (cut.glyphs.empty()) return tool_empty_result("every cell is empty");
    return 0;
}
