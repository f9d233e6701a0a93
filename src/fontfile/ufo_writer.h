// Writing a UFO 3 font source: a new one, or an existing one updated in
// place, all-or-nothing. The new state is built in a folder beside the UFO
// (the existing content linked or copied into it), synced once, and then
// exchanged with the old folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontfile/ufo_glyph.h"
#include "platform/file_lock.h"

struct ufo_settings {
    std::optional<std::string> family;  // given names overwrite the stored ones
    std::optional<std::string> style;
    int baseline_row = 224;  // ascender = baseline_row, descender = baseline_row - 256
    // Where warnings about a written UFO go (a variant without its base
    // character's glyph), one line each; none when null.
    std::vector<std::string>* warnings = nullptr;
};

constexpr int UFO_UNITS_PER_EM = 256;
// The UFO at PATH is updated under the FileLock of PATH + this suffix.
constexpr const char* UFO_LOCK_SUFFIX = ".update";
constexpr const char* DEFAULT_FAMILY = "glyphed";
constexpr const char* DEFAULT_STYLE = "Regular";

// An ASCII PostScript name for the family and style: the letters, digits
// and '-' of both (FAMILY-STYLE), DEFAULT_FAMILY for a family with none,
// at most 63 characters.
std::string postscript_font_name(const std::string& family, const std::string& style);

// Writes the glyphs into the UFO at path, creating it when absent. Kept from
// an existing UFO: its other glyphs, info, lib, layers and other files; a
// glyph of the same name is replaced. Refused (error is one line naming the
// file): a path that is not a UFO 3 folder, unitsPerEm other than 256, an
// unreadable property list or .glif, a new glyph whose code point belongs to
// an existing glyph of another name. On failure nothing has changed.
bool write_ufo(const std::string& path, const std::vector<ufo_glyph>& glyphs,
               const ufo_settings& settings, std::string& error);

// A new UFO's folder made before its glyphs are, so that the processes
// making them can write their .glif files straight into its glyphs folder.
// begin holds the UFO's lock from then on; write_ufo with this start fills
// the rest of the folder and puts it in place. Left unused (an error before
// the write), the folder is removed with the start.
class ufo_start {
  public:
    ufo_start() = default;
    ~ufo_start();
    ufo_start(const ufo_start&) = delete;
    ufo_start& operator=(const ufo_start&) = delete;

    // Begins a new UFO at path when there is nothing there yet; otherwise
    // (an existing UFO, anything amiss) it does nothing and write_ufo works
    // as without a start, reporting what is wrong.
    void begin(const std::string& path);
    // The new UFO's glyphs folder, or empty when not begun.
    const std::string& glyphs_folder() const { return glyphs_; }
    // The permission bits its glyph files take.
    unsigned file_mode() const { return file_mode_; }

  private:
    friend bool write_ufo(const std::string&, const std::vector<ufo_glyph>&, const ufo_settings&,
                          std::string&, ufo_start&);
    FileLock lock_;
    std::string path_, fresh_, glyphs_;
    unsigned file_mode_ = 0;
};

// write_ufo into the folder start began (the glyphs whose written_file is
// set are in it already); as write_ufo alone when start has not begun.
bool write_ufo(const std::string& path, const std::vector<ufo_glyph>& glyphs,
               const ufo_settings& settings, std::string& error, ufo_start& start);

// Makes the glyph ready for write_ufo into a UFO of this baseline row: its
// .glif with the vertical metrics the writer gives it, and its ink box, so
// that this work is done where the glyph is made.
void prepare_ufo_glyph(ufo_glyph& g, int baseline_row);

// Writes the glyph's .glif into the begun UFO's glyphs folder under the
// file name it takes when no other glyph has that name, unless a file is
// there already; written_file names the file when it was written.
void write_new_glyph_file(const ufo_start& start, ufo_glyph& g);

// Writes the begun UFO's files to the disk so far (those of its file
// system), so that write_ufo's sync has less left to wait for.
void sync_new_glyph_files(const ufo_start& start);

// The .glif of the glyph with the code point unicode in the UFO 3 folder at
// path. False with a one-line reason: no such folder, not a UFO 3 source of
// 256 units per em, an unreadable list or .glif, no glyph of that code point.
bool read_ufo_glyph(const std::string& path, uint32_t unicode, std::string& glif,
                    std::string& error);

// Every glyph of the UFO 3 folder at path but .notdef, in contents.plist's
// order, its .glif as it stands (name, first Unicode value, origin "PATH:
// glyph NAME"). False with a one-line reason as read_ufo_glyph.
bool read_ufo_glyphs(const std::string& path, std::vector<ufo_glyph>& out, std::string& error);

// Puts the folder fresh in the place of the existing folder path; the old
// content ends at fresh's name. In one step with renameat2(RENAME_EXCHANGE)
// when exchange is set and the file system has it, else by moving the old
// folder aside first (for a moment path is missing). False with a reason;
// then both folders are where they were.
bool swap_folders(const std::string& fresh, const std::string& path, bool exchange,
                  std::string& error);

// The Unicode values of a .glif document; false when it is no glyph.
bool glif_unicodes(const std::string& glif, std::vector<uint32_t>& out, std::string& reason);
