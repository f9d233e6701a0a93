// All-or-nothing writing: every file the program writes is replaced so that
// a crash, a kill or a full disk at any moment leaves the old content or the
// new one, never a mix and never a truncated file.
//
// Beside a file NAME the writer keeps (and the lock holder cleans up):
//   .NAME.glyphed-tmp.XXXXXX  the new content on its way (removed by the
//                             next lock holder when a writer died)
//   .NAME.glyphed-backup      the old content while NAME is written in place
//                             (put back by the next lock holder)
// and, on the file itself while it is written in place, the extended
// attribute user.glyphed.backup naming that backup, so that a reader or a
// lock holder coming through another hard link of the file tells the torn
// file and puts the old content back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file host_path leads to: symbolic links followed, so a link keeps
// pointing at the file; a name not there yet lies in its folder's real path.
// A link that leads nowhere is refused.
bool resolve_write_target(const std::string& host_path, std::string& resolved, std::string& reason);

// Replaces the content of host_path by size bytes. The caller holds the
// FileLock of host_path; write_file_locked (file_lock.h) does it all.
// - A new file gets the mode 0666 less the umask.
// - An existing file must be a regular file the caller may write (opened
//   for writing as "wb" would); it keeps its owner, group and mode: a
//   temporary file beside it takes them, is synced and renamed over it.
// - Where the owner or group cannot be given to the new file (another
//   user's file) or the file has other hard links, the file is written in
//   place behind a backup copy; a failed write puts the old content back.
// False with a one-line reason; the file is then unchanged.
bool write_file_atomic(const std::string& host_path, const void* data, size_t size,
                       std::string& reason);

// For a file no other program writes at the same time (an export's
// document), where a lock file beside each would be clutter: the clean-up
// a lock holder does (below), then write_file_atomic, without a lock.
bool write_own_file(const std::string& host_path, const std::string& text, std::string& reason);
bool write_own_file(const std::string& host_path, const std::vector<uint8_t>& bytes,
                    std::string& reason);

// Clean-up after a writer that died, done by FileLock::acquire (the caller
// holds the lock of resolved_path, a real path):
// a backup left by a write in place is put back, through this name or
// (named by the file's mark) another (false when it cannot be),
bool restore_interrupted_write(const std::string& resolved_path, std::string& reason);
// and the temporary files of resolved_path are removed.
void remove_stale_temporaries(const std::string& resolved_path);

// The file at path carries the mark of a write in place cut short (it may
// be neither old nor new); backup names where its old content is.
bool torn_by_interrupted_write(const std::string& path, std::string& backup);
