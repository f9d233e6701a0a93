// The exclusive lock of a file that several programs may write at once (font
// files, UFO folders' files, batch outputs). Every writer of such a file
// holds it from reading the old content to putting the new one in place, so
// two saves of different characters keep both.
//
// The lock is an flock() on a lock file beside the file: ".NAME.glyphed-lock"
// in NAME's folder, after symbolic links are followed (two names of one file
// share its lock). The lock file is created when missing and never removed
// (removing it would let two writers lock different files). A file with
// other hard links is flock()ed itself as well, since each of its names has
// a lock file of its own; readers take that lock shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LockWait {
    // How long to wait for another program to let go.
    int timeout_ms = 30000;
    // Called once when the lock is found taken, before waiting (the caller's
    // message, such as "waiting for another save of X").
    std::function<void()> on_wait;
};

class FileLock {
  public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks the file host_path leads to (it need not exist yet). Once held,
    // the lock holder cleans up after a writer that died: a write in place
    // cut short is undone from its backup, stale temporary files go
    // (atomic_file.h). False with a one-line reason when the lock file
    // cannot be made, the wait times out, or an interrupted write cannot be
    // undone; lock_file_missing() then tells the first case.
    bool acquire(const std::string& host_path, std::string& reason, const LockWait& wait = {});
    void release();
    bool held() const { return fd_ >= 0; }
    // The file's real path (symbolic links followed), once acquired.
    const std::string& target() const { return target_; }
    // The last acquire failed because no lock file could be made there (a
    // read-only folder): a reader may go on without the lock.
    bool lock_file_missing() const { return lock_file_missing_; }

  private:
    int fd_ = -1;
    int file_fd_ = -1;  // the locked file itself, when it has other hard links
    std::string target_;
    bool lock_file_missing_ = false;
};

// Takes the lock of host_path, writes bytes with write_file_atomic
// (atomic_file.h), lets go.
bool write_file_locked(const std::string& host_path, const std::vector<uint8_t>& bytes,
                       std::string& reason, const LockWait& wait = {});
bool write_file_locked(const std::string& host_path, const std::string& text, std::string& reason,
                       const LockWait& wait = {});

// Reads a file others may be writing, of at most max_size bytes, through the
// checked open (checked_open.h). Where a locking writer has been (its lock
// file is there) the read happens under the lock, so an interrupted write is
// undone first and a write in progress is waited for; a reader never leaves
// a lock file of its own, and where none can be taken (a read-only folder)
// the file is read without it. A file with other hard links is read under
// its own shared lock; one torn by a write in place through any of its
// names is put back from its backup first (under the lock, leaving a lock
// file), or refused when it cannot be.
bool read_shared_file(const std::string& host_path, size_t max_size, std::vector<uint8_t>& bytes,
                      std::string& reason, const LockWait& wait = {});
