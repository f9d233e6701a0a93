// The files of a UFO folder as an update takes them: read through the
// checked open with a size limit, copied with their owner, group, mode and
// symbolic links, and the folders of updates that died removed.
#pragma once

#include <cstddef>
#include <string>

#include <sys/stat.h>

// The most a UFO's property list or .glif may hold.
constexpr size_t UFO_FILE_MAX_SIZE = size_t(64) << 20;

// The whole of a UFO file of at most UFO_FILE_MAX_SIZE bytes: a FIFO, a
// device or a folder is refused before it is opened, a longer file before a
// byte is read. False with a one-line reason.
bool read_ufo_file(const std::string& path, std::string& text, std::string& reason);

// Copies the folder src into the existing folder dst: regular files as hard
// links where the file system allows, else as copies with the owner, group
// and mode of the old file; folders with theirs; symbolic links as links
// with the same text. Anything else (a FIFO, a device, a socket) refuses
// the copy. False with a one-line reason naming the file.
bool copy_ufo_tree(const std::string& src, const std::string& dst, std::string& reason);

// Gives the file or folder at path the owner, group and permission bits of
// like (the owner where the user may give it).
void take_owner_and_mode(const std::string& path, const struct stat& like);

// The folders that updates of the UFO at real_path left when they were cut
// short (".NAME.new-XXXXXX" beside it and their ".old"), removed; the caller
// holds the update's lock.
void remove_stale_updates(const std::string& real_path);
