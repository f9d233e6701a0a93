// Writing font outline files: the fresh file, one character's block and
// data, written all-or-nothing under the file's lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontfile/layout.h"
#include "model/model.h"
#include "platform/file_lock.h"

// 196,608 bytes of FE FF: a directory with no contours anywhere.
std::vector<uint8_t> fresh_font_file();

// Puts data at char_index's area and the block of the entries at the
// character's directory position, as writes into a file opened for update
// would: bytes behind the written ones stay, a gap in front of them reads as
// zero, and the content grows only where something is written. What does
// not fit the character's area (fits_character_area) is refused, the file
// left as it was.
bool place_character_data(std::vector<uint8_t>& file, int char_index,
                          const directory_entry* entries, int count,
                          const std::vector<uint8_t>& data);
// The library's entries and points placed so.
bool place_character(std::vector<uint8_t>& file, int char_index, const StrokeLibrary& lib);

// Creates a fresh font file unless host_path exists (created tells which),
// under the file's lock. A file that exists but cannot be looked at is a
// failure, never replaced.
bool create_font_file_if_missing(const std::string& host_path, bool& created, std::string& reason);

// Writes the library at char_index into the existing font file host_path,
// all-or-nothing and under the file's lock (platform/atomic_file.h), so
// saves of other characters at the same time are kept; owner, group and
// mode stay. The file must be a regular file open for update (a read-only
// file is refused). A file shorter than the directory is completed with
// fresh directory blocks first; a file the reader refuses after that is left
// unchanged, with *bad_file set (when given) and the reader's reason.
bool write_font_character(const std::string& host_path, int char_index, const StrokeLibrary& lib,
                          std::string& reason, bool* bad_file = nullptr);

// Several saves of write_font_character one after the other, with one read
// and one write of the file under one hold of its lock: each character is
// placed as its own save would place it, in order, and one such a save
// would refuse (an index outside the directory, a file the reader refuses)
// is left out with its reason and bad_file. False with reason when the file
// cannot be locked, opened for update, read or written: then no character
// is written (ok stays false for all). The file is written once, when at
// least one character was placed.
struct FontCharacterWrite {
    int char_index = 0;
    const StrokeLibrary* lib = nullptr;
    bool ok = false;  // placed and written
    bool bad_file = false;
    std::string reason;  // why it was left out
};
bool write_font_characters(const std::string& host_path, std::vector<FontCharacterWrite>& writes,
                           std::string& reason);

// The content of a font file (at most FONT_FILE_MAX_SIZE bytes), read
// through the checked open under the file's lock; false with the reason
// when it cannot be read or is not a regular file of that size.
bool read_whole_file(const std::string& host_path, std::vector<uint8_t>& bytes,
                     std::string& reason);

// How a save that finds the file locked tells the user it waits.
LockWait font_lock_wait(const std::string& host_path);
