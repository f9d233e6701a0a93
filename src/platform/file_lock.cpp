#include "platform/file_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/checked_open.h"

namespace {
std::string os_reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string lock_file_of(const std::string& target) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return dir + "/." + name + ".glyphed-lock";
}
struct Deadline {
    explicit Deadline(const LockWait& w)
        : wait(w),
          give_up(std::chrono::steady_clock::now() + std::chrono::milliseconds(w.timeout_ms)) {}
    const LockWait& wait;
    std::chrono::steady_clock::time_point give_up;
    mutable bool told = false;
};

// flock() of kind on fd, waiting until the deadline; false with the reason.
bool lock_waiting(int fd, int kind, const Deadline& d, std::string& reason) {
    while (::flock(fd, kind | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            reason = os_reason("cannot lock");
            return false;
        }
        if (std::chrono::steady_clock::now() >= d.give_up) {
            reason = "locked by another program (waited " +
                     std::to_string(d.wait.timeout_ms / 1000) + " s)";
            return false;
        }
        if (!d.told && d.wait.on_wait) d.wait.on_wait();
        d.told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
}  // namespace

bool FileLock::acquire(const std::string& host_path, std::string& reason, const LockWait& wait) {
    release();
    lock_file_missing_ = false;
    std::string target;
    if (!resolve_write_target(host_path, target, reason)) return false;
    // No lock file beside a device or FIFO: such a name is refused anyway.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    std::string lock_path = lock_file_of(target);
    mode_t mask = ::umask(0);
    ::umask(mask);
    int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    0666 & ~mask);
    // A lock file that exists in a folder we may not write still locks.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        int refused = errno;
        fd = ::open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            errno = refused;
            lock_file_missing_ = true;
        }
    }
    if (fd < 0) {
        reason = os_reason("cannot make the lock file");
        return false;
    }
    const Deadline deadline(wait);
    if (!lock_waiting(fd, LOCK_EX, deadline, reason)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    target_ = target;
    // The lock file belongs to one name; a file with other hard links is
    // also locked itself, so that writers coming through different names
    // of it wait for each other too.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        file_fd_ = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (file_fd_ < 0 || !lock_waiting(file_fd_, LOCK_EX, deadline, reason)) {
            if (file_fd_ < 0) reason = os_reason("cannot lock the file");
            release();
            return false;
        }
    }
    if (!restore_interrupted_write(target_, reason)) {
        release();
        return false;
    }
    remove_stale_temporaries(target_);
    return true;
}

void FileLock::release() {
    if (file_fd_ >= 0) ::close(file_fd_);
    file_fd_ = -1;
    if (fd_ < 0) return;
    // Closing the only descriptor of the lock file lets go of the lock.
    ::close(fd_);
    fd_ = -1;
}

bool read_shared_file(const std::string& host_path, size_t max_size, std::vector<uint8_t>& bytes,
                      std::string& reason, const LockWait& wait) {
    struct stat st;
    std::string target;
    if (::stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !resolve_write_target(host_path, target, reason))
        return read_file_checked(host_path, max_size, bytes, reason);  // refused with its reason
    std::string backup;
    if (st.st_nlink > 1 || torn_by_interrupted_write(target, backup)) {
        // Another name's writer may be at work in place, or may have died
        // there: its lock on the file itself is waited for, and a torn file
        // is put back from its backup under the lock, or refused.
        int fd = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const Deadline deadline(wait);
            bool locked = lock_waiting(fd, LOCK_SH, deadline, reason);
            if (locked && !torn_by_interrupted_write(target, backup)) {
                bool ok = read_file_checked(target, max_size, bytes, reason);
                ::close(fd);
                return ok;
            }
            ::close(fd);
            if (!locked) return false;
        }
        FileLock lock;
        if (lock.acquire(target, reason, wait) && !torn_by_interrupted_write(target, backup))
            return read_file_checked(target, max_size, bytes, reason);
        if (torn_by_interrupted_write(target, backup))
            reason = "left torn by an interrupted save; its old content is in " + backup;
        return false;
    }
    // A file no locking writer has touched is read without leaving a lock
    // file behind; a writer that turned up meanwhile makes it read again
    // under the lock.
    const std::string lock_path = lock_file_of(target);
    if (::stat(lock_path.c_str(), &st) != 0 && errno == ENOENT) {
        bool ok = read_file_checked(target, max_size, bytes, reason);
        if (::stat(lock_path.c_str(), &st) != 0 && errno == ENOENT) return ok;
    }
    FileLock lock;
    if (!lock.acquire(target, reason, wait) && !lock.lock_file_missing()) return false;
    return read_file_checked(target, max_size, bytes, reason);
}

bool write_file_locked(const std::string& host_path, const std::vector<uint8_t>& bytes,
                       std::string& reason, const LockWait& wait) {
    FileLock lock;
    if (!lock.acquire(host_path, reason, wait)) return false;
    return write_file_atomic(lock.target(), bytes.data(), bytes.size(), reason);
}

bool write_file_locked(const std::string& host_path, const std::string& text, std::string& reason,
                       const LockWait& wait) {
    FileLock lock;
    if (!lock.acquire(host_path, reason, wait)) return false;
    return write_file_atomic(lock.target(), text.data(), text.size(), reason);
}
