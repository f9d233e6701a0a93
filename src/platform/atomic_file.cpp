#include "platform/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr const char* TEMP_TAG = ".glyphed-tmp.";
constexpr const char* BACKUP_TAG = ".glyphed-backup";
// Set on the file itself (every name of it sees it) while it is written in
// place: the real path of the backup that holds its old content.
constexpr const char* TORN_MARK = "user.glyphed.backup";

// Reads errno, so call it before a close or unlink that could change it.
std::string os_reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// "a/b" gives "a" and "b", "/b" gives "/" and "b", a plain "b" gives "." and "b". "a/" leaves the
// name empty, which resolve_write_target refuses.
void split_path(const std::string& path, std::string& dir, std::string& name) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = std::string(1, '.');  // not dir = ".": GCC 12 warns falsely (-Wrestrict)
        name = path;
    } else {
        dir = path.substr(0, slash == 0 ? 1 : slash);
        name = path.substr(slash + 1);
    }
}

// "/d/x.ttf" with the backup tag gives "/d/.x.ttf.glyphed-backup". The shared folder keeps both
// names on one file system, as rename needs.
std::string beside(const std::string& path, const char* tag) {
    std::string dir, name;
    split_path(path, dir, name);
    return dir + "/." + name + tag;
}

// pwrite leaves the descriptor's own position alone, so write_in_place can read fd to its end and
// still write from byte 0 without a seek.
bool write_all_at(int fd, const uint8_t* bytes, size_t count, off_t at) {
    while (count > 0) {
        ssize_t n = ::pwrite(fd, bytes, count, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // No progress would loop forever; errno is set because the callers build their reason from
        // it.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        // After a short write of 100 out of 300 bytes, the next round writes 200 bytes at offset
        // 100.
        bytes += n;
        at += n;
        count -= size_t(n);
    }
    return true;
}

// Reads from the current position. On failure bytes may hold a part of the content, so use it only
// after true.
bool read_all(int fd, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

// A rename or unlink lasts through a crash once the folder is synced.
void sync_folder(const std::string& path) {
    std::string dir, name;
    split_path(path, dir, name);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The umask can only be read by setting it, so the old one is put back at once. A mask of 022
// gives 0644.
mode_t creation_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A temporary file beside path; -1 with the reason on failure.
int make_temporary(const std::string& path, std::string& temp, std::string& reason) {
    // mkostemp replaces the six X in the buffer itself, hence the writable, null-terminated copy.
    // The file starts with mode 0600; write_file_atomic sets the final one.
    std::string pattern = beside(path, TEMP_TAG) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = os_reason("cannot create a temporary file");
        return -1;
    }
    temp = name.data();
    return fd;
}

// Writes, syncs and closes a temporary file; false (file closed) with reason.
bool finish_temporary(int fd, const uint8_t* bytes, size_t size, std::string& reason) {
    bool ok = true;
    // The content must be on disk before the caller renames the file, or a crash could leave the
    // new name on missing data.
    if (!write_all_at(fd, bytes, size, 0)) {
        reason = os_reason("cannot write");
        ok = false;
    } else if (::fsync(fd) != 0) {
        reason = os_reason("cannot sync");
        ok = false;
    }
    // Closes on every path, but an earlier failure keeps its own reason.
    if (::close(fd) != 0 && ok) {
        reason = os_reason("cannot close");
        ok = false;
    }
    return ok;
}

// Puts bytes into the open file fd in place: written from the start, cut to
// their length, synced.
bool overwrite(int fd, const uint8_t* bytes, size_t size, std::string& reason) {
    if (!write_all_at(fd, bytes, size, 0)) {
        reason = os_reason("cannot write");
        return false;
    }
    // Cuts off the tail of longer old content: 60 new bytes over 100 old ones leave 40 to drop.
    if (::ftruncate(fd, off_t(size)) != 0) {
        reason = os_reason("cannot set the length");
        return false;
    }
    if (::fsync(fd) != 0) {
        reason = os_reason("cannot sync");
        return false;
    }
    return true;
}

// The file written in place behind a backup of its old content, for a file
// whose owner a new file could not get or that has other hard links.
bool write_in_place(const std::string& path, int fd, const uint8_t* bytes, size_t size,
                    std::string& reason) {
    std::vector<uint8_t> old;
    if (!read_all(fd, old)) {
        reason = os_reason("cannot read the old content");
        return false;
    }
    // The mark comes first and goes last: it tells readers and lock holders
    // of any of the file's names where the old content is. While it names a
    // backup that is there, the file may be neither old nor new; once the
    // backup is gone (or before it came) the file is whole. A file system
    // without extended attributes gets no mark; there only the backup beside
    // this name tells.
    std::string backup = beside(path, BACKUP_TAG), temp;
    const bool marked =
        ::fsetxattr(fd, TORN_MARK, backup.data(), backup.size(), 0) == 0 && ::fsync(fd) == 0;
    auto unmark = [&] {
        if (marked) ::fremovexattr(fd, TORN_MARK);
    };
    // The backup appears whole or not at all: written as a temporary file
    // and renamed, so the next lock holder can trust any backup it finds.
    int bfd = make_temporary(path, temp, reason);
    if (bfd < 0) {
        unmark();
        return false;
    }
    if (!finish_temporary(bfd, old.data(), old.size(), reason)) {
        ::unlink(temp.c_str());
        unmark();
        return false;
    }
    if (::rename(temp.c_str(), backup.c_str()) != 0) {
        reason = os_reason("cannot place the backup copy");
        ::unlink(temp.c_str());
        unmark();
        return false;
    }
    sync_folder(path);
    if (!overwrite(fd, bytes, size, reason)) {
        // The old content goes back at once; where even that fails the
        // backup and the mark stay for the next lock holder.
        std::string ignored;
        if (overwrite(fd, old.data(), old.size(), ignored)) {
            ::unlink(backup.c_str());
            unmark();
        }
        return false;
    }
    ::unlink(backup.c_str());
    sync_folder(path);
    unmark();
    return true;
}

// The backup named by the torn mark of the open file fd: true when the file
// carries one.
bool torn_mark_of(int fd, std::string& backup) {
    char value[PATH_MAX];
    ssize_t n = ::fgetxattr(fd, TORN_MARK, value, sizeof value);
    if (n <= 0) return false;
    backup.assign(value, size_t(n));
    return true;
}

// Puts the content of the backup named by fd's torn mark back into fd,
// then drops the mark and the backup. True when fd carries no mark; a mark
// whose backup is not there (the write died before the backup came or
// after it went) is only dropped.
bool undo_marked_write(int fd, std::string& reason) {
    std::string backup;
    if (!torn_mark_of(fd, backup)) return true;
    int bfd = ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (bfd < 0 && errno == ENOENT) {
        ::fremovexattr(fd, TORN_MARK);
        return true;
    }
    std::vector<uint8_t> old;
    struct stat st;
    bool ok = bfd >= 0 && ::fstat(bfd, &st) == 0 && S_ISREG(st.st_mode) && read_all(bfd, old);
    if (bfd >= 0) ::close(bfd);
    if (!ok) {
        reason = "left torn by an interrupted save, and its backup " + backup + " cannot be read";
        return false;
    }
    if (!overwrite(fd, old.data(), old.size(), reason)) return false;
    ::fremovexattr(fd, TORN_MARK);
    ::fsync(fd);
    ::unlink(backup.c_str());
    sync_folder(backup);
    return true;
}
}  // namespace

bool resolve_write_target(const std::string& host_path, std::string& resolved,
                          std::string& reason) {
    char real[PATH_MAX];
    if (::realpath(host_path.c_str(), real)) {
        resolved = real;
        return true;
    }
    if (errno != ENOENT) {
        reason = os_reason("cannot find the file");
        return false;
    }
    struct stat st;
    // realpath found nothing, yet the name itself exists, so it is a link without a target.
    if (::lstat(host_path.c_str(), &st) == 0) {
        reason = "a symbolic link that leads nowhere";
        return false;
    }
    std::string dir, name;
    split_path(host_path, dir, name);
    if (name.empty() || name == "." || name == "..") {
        reason = "not a file name";
        return false;
    }
    // Only the folder is resolved for a new file: "link/new.txt" with link leading to /data gives
    // "/data/new.txt".
    if (!::realpath(dir.c_str(), real)) {
        reason = os_reason("cannot find the folder");
        return false;
    }
    resolved = std::string(real) + (std::strcmp(real, "/") == 0 ? "" : "/") + name;
    return true;
}

bool write_file_atomic(const std::string& host_path, const void* data, size_t size,
                       std::string& reason) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::string path;
    // With the real path the rename below replaces the file itself, not a symbolic link to it.
    if (!resolve_write_target(host_path, path, reason)) return false;

    struct stat st;
    int fd = -1;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        reason = os_reason("cannot look at the file");
        return false;
    }
    if (exists) {
        // Never opened unless regular: a device or FIFO stays untouched.
        if (!S_ISREG(st.st_mode)) {
            reason = "not a regular file";
            return false;
        }
        // A rename needs write permission on the folder only; this open makes a file the caller
        // may not write fail. Reading is needed for the backup, and nothing is truncated yet.
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            reason = os_reason("cannot open for writing");
            return false;
        }
        // Fills st again from the opened file, so the link count, owner and mode used below belong
        // to fd even if the name changed meanwhile.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            reason = "not a regular file";
            ::close(fd);
            return false;
        }
        // A rename would leave the other names on the old content.
        if (st.st_nlink > 1) {
            bool ok = write_in_place(path, fd, bytes, size, reason);
            ::close(fd);
            return ok;
        }
    }

    std::string temp;
    int tfd = make_temporary(path, temp, reason);
    if (tfd < 0) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    // 07777 keeps the set-id and sticky bits along with the permissions and drops the file type.
    mode_t mode = exists ? (st.st_mode & 07777) : creation_mode();
    struct stat tst;
    if (exists && ::fstat(tfd, &tst) == 0 && (tst.st_uid != st.st_uid || tst.st_gid != st.st_gid) &&
        ::fchown(tfd, st.st_uid, st.st_gid) != 0) {
        // Another user's file (or a group we are not in): a new file cannot
        // be theirs, so the old one is written in place.
        ::close(tfd);
        ::unlink(temp.c_str());
        bool ok = write_in_place(path, fd, bytes, size, reason);
        ::close(fd);
        return ok;
    }
    if (fd >= 0) ::close(fd);
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(tfd, mode) != 0) {
        reason = os_reason("cannot set the permission bits");
        ::close(tfd);
        ::unlink(temp.c_str());
        return false;
    }
    // tfd is closed by this call even on failure, so only the name is left to remove.
    if (!finish_temporary(tfd, bytes, size, reason)) {
        ::unlink(temp.c_str());
        return false;
    }
    // Until this step the target is untouched; the rename swaps old for new in one go.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        reason = os_reason("cannot rename");
        ::unlink(temp.c_str());
        return false;
    }
    sync_folder(path);
    return true;
}

namespace {
bool write_own(const std::string& host_path, const void* data, size_t size, std::string& reason) {
    std::string path;
    if (!resolve_write_target(host_path, path, reason)) return false;
    // A backup that cannot be put back stops the write, so its content is not lost.
    if (!restore_interrupted_write(path, reason)) return false;
    remove_stale_temporaries(path);
    return write_file_atomic(path, data, size, reason);
}
}  // namespace

bool write_own_file(const std::string& host_path, const std::string& text, std::string& reason) {
    return write_own(host_path, text.data(), text.size(), reason);
}

bool write_own_file(const std::string& host_path, const std::vector<uint8_t>& bytes,
                    std::string& reason) {
    return write_own(host_path, bytes.data(), bytes.size(), reason);
}

bool torn_by_interrupted_write(const std::string& path, std::string& backup) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool marked = torn_mark_of(fd, backup);
    ::close(fd);
    struct stat st;
    return marked && ::lstat(backup.c_str(), &st) == 0;
}

bool restore_interrupted_write(const std::string& resolved_path, std::string& reason) {
    // A write in place through this or another name of the file, cut short.
    struct stat fst;
    if (::stat(resolved_path.c_str(), &fst) == 0 && S_ISREG(fst.st_mode)) {
        std::string marked;
        int mfd = ::open(resolved_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const bool has_mark = mfd >= 0 && torn_mark_of(mfd, marked);
        if (mfd >= 0) ::close(mfd);
        if (has_mark) {
            int fd = ::open(resolved_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                reason = os_reason("cannot open the file to undo an interrupted write");
                return false;
            }
            bool ok = undo_marked_write(fd, reason);
            ::close(fd);
            if (!ok) return false;
        }
    }
    std::string backup = beside(resolved_path, BACKUP_TAG);
    int bfd = ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (bfd < 0) {
        if (errno == ENOENT) return true;
        reason = os_reason("cannot open the backup of an interrupted write");
        return false;
    }
    std::vector<uint8_t> old;
    struct stat st;
    bool ok = ::fstat(bfd, &st) == 0 && S_ISREG(st.st_mode) && read_all(bfd, old);
    ::close(bfd);
    if (!ok) {
        reason = "cannot read the backup of an interrupted write";
        return false;
    }
    // In place again: the file keeps its owner and its other links.
    int fd = ::open(resolved_path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                    creation_mode());
    if (fd < 0) {
        reason = os_reason("cannot open the file to undo an interrupted write");
        return false;
    }
    ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        reason = "not a regular file";
    else
        ok = overwrite(fd, old.data(), old.size(), reason);
    if (ok) ::fremovexattr(fd, TORN_MARK);
    ::close(fd);
    if (!ok) return false;
    ::unlink(backup.c_str());
    sync_folder(resolved_path);
    return true;
}

// Matches by name alone, whatever the age, so a live writer's temporary file would go too; hence
// the lock the caller must hold.
void remove_stale_temporaries(const std::string& resolved_path) {
    std::string dir, name;
    split_path(resolved_path, dir, name);
    std::string prefix = "." + name + TEMP_TAG;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    // Names are gathered first, so the folder does not change under readdir.
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) stale.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& s : stale) ::unlink((dir + "/" + s).c_str());
}
