// Writing font outline files: the fresh file, one character's block and
// data, and the all-or-nothing replacement of a file through a temporary
// file in the same folder.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "model/model.h"

// 196,608 bytes of FE FF: a directory with no contours anywhere.
std::vector<uint8_t> fresh_font_file();

// Puts the library's data at char_index's area and its block at the
// character's directory position, as writes into a file opened for update
// would: bytes behind the written ones stay, a gap in front of them reads as
// zero, and the content grows only where something is written.
void place_character(std::vector<uint8_t>& file, int char_index, const StrokeLibrary& lib);

// Replaces host_path by bytes: writes a temporary file beside it, gives it
// the permission bits mode, syncs it and renames it over host_path. On any
// failure the temporary file is removed and host_path is untouched.
bool replace_file(const std::string& host_path, const std::vector<uint8_t>& bytes, mode_t mode,
                  std::string& reason);

// Creates a fresh font file unless host_path exists (created tells which).
// A file that exists but cannot be looked at is a failure, never replaced.
bool create_font_file_if_missing(const std::string& host_path, bool& created, std::string& reason);

// Writes the library at char_index into the existing font file host_path,
// all-or-nothing. The file must be open for update (a read-only file is
// refused); its permission bits are kept. A file shorter than the directory
// is completed with fresh directory blocks first.
bool write_font_character(const std::string& host_path, int char_index, const StrokeLibrary& lib,
                          std::string& reason);

// The whole content of a file; false (with the reason) when it cannot be read.
bool read_whole_file(const std::string& host_path, std::vector<uint8_t>& bytes,
                     std::string& reason);
