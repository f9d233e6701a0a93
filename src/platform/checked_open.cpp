/*
 * Opens host files as stdio streams and reads them whole under a size limit. Both opens look at
 * the name with stat, open it without blocking, then check the descriptor itself with fstat before
 * wrapping it in a FILE. The DOS variant maps its name first and then takes the same path. The
 * size is tested on the stat result and again by counting bytes as they arrive, which covers files
 * that grow and streams without a known size. Failures leave a text in reason and the cause in
 * errno.
 */
#include "platform/checked_open.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace {
std::string os_reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// errno is set last, since building the string could change it; returning false lets a caller
// refuse and return in one statement.
bool refuse(std::string& reason, int error, const char* text) {
    reason = text;
    errno = error;
    return false;
}

// Checks what a stat describes; false with reason and errno set.
bool acceptable(const struct stat& st, long long max_size, std::string& reason) {
    if (!S_ISREG(st.st_mode)) return refuse(reason, EINVAL, "not a regular file");
    // A file of exactly max_size passes: with a limit of 100, 100 bytes are accepted and 101
    // refused.
    if (max_size != ANY_SIZE && (long long)st.st_size > max_size) {
        char text[96];
        std::snprintf(text, sizeof text, "%lld bytes, longer than the %lld a file may have",
                      (long long)st.st_size, max_size);
        return refuse(reason, EFBIG, text);
    }
    return true;
}

bool read_limited(FILE* f, size_t max_size, std::vector<uint8_t>& bytes, std::string& reason) {
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        // Never more than one byte past the limit: enough to see it is over.
        size_t want = sizeof chunk;
        // With a limit of 65536 the first pass asks for 65536 bytes and the second for 1: getting
        // none ends the loop, getting one proves the input too long.
        size_t room = max_size + 1 - bytes.size();
        if (want > room) want = room;
        size_t n = std::fread(chunk, 1, want, f);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > max_size) {
            bytes.clear();
            char text[96];
            std::snprintf(text, sizeof text, "longer than the %zu bytes a file may have", max_size);
            return refuse(reason, EFBIG, text);
        }
        if (n < want) break;
    }
    // A short count means the end or an error, and only ferror tells them apart. After an error
    // bytes still holds what was read before it.
    if (std::ferror(f)) {
        reason = os_reason("cannot read");
        return false;
    }
    return true;
}
}  // namespace

FILE* open_checked(const std::string& host_path, long long max_size, std::string& reason) {
    // A look first, so a device or FIFO is not even opened.
    struct stat st;
    if (::stat(host_path.c_str(), &st) != 0) {
        reason = os_reason("cannot open");
        return nullptr;
    }
    if (!acceptable(st, max_size, reason)) return nullptr;
    int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = os_reason("cannot open");
        return nullptr;
    }
    // The name may have been replaced between the look and the open.
    if (::fstat(fd, &st) != 0) {
        reason = os_reason("cannot look at the file");
        // close may overwrite errno, which the caller reads as the cause.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
    }
    if (!acceptable(st, max_size, reason)) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
    }
    // Regular files never block; reads go back to the ordinary kind.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        reason = os_reason("cannot open");
        int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
}

FILE* create_checked(const std::string& host_path, std::string& reason) {
    struct stat st;
    // A failed stat is no refusal here: the open below creates a missing name or reports the real
    // cause.
    if (::stat(host_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // O_TRUNC is left out on purpose: the content goes only with the ftruncate below, once fstat
    // has shown a regular file.
    int fd =
        ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENXIO is what a non-blocking open for writing gives on a FIFO without a reader.
        reason = errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return nullptr;
    }
    // The name may have been replaced between the look and the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        reason = "not a regular file";
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        reason = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

FILE* dos_open_checked(const char* dos_name, long long max_size, std::string& reason) {
    std::string path;
    if (!dos_to_host_path(dos_name, path)) {
        reason = "the name cannot be mapped to a host file";
        errno = ENOENT;
        return nullptr;
    }
    return open_checked(path, max_size, reason);
}

bool read_file_checked(const std::string& host_path, size_t max_size, std::vector<uint8_t>& bytes,
                       std::string& reason) {
    bytes.clear();
    FILE* f = open_checked(host_path, (long long)max_size, reason);
    if (!f) return false;
    bool ok = read_limited(f, max_size, bytes, reason);
    int saved = errno;
    std::fclose(f);
    errno = saved;
    return ok;
}

bool read_stream_limited(FILE* stream, size_t max_size, std::vector<uint8_t>& bytes,
                         std::string& reason) {
    // The stream stays open and belongs to the caller; after a refusal for length, the bytes read
    // so far are consumed.
    return read_limited(stream, max_size, bytes, reason);
}
