#include "fontfile/font_store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fontfile/layout.h"

namespace {
std::string os_reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void put_bytes(std::vector<uint8_t>& file, size_t at, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    if (file.size() < at + count) file.resize(at + count, 0);
    std::memcpy(file.data() + at, bytes, count);
}

bool write_all(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// The folder and the last name of a host path.
void split_path(const std::string& path, std::string& dir, std::string& name) {
    size_t slash = path.rfind('/');
    // Built as new strings and moved in: assigning a literal to the string
    // makes GCC 12 with the sanitizers report a false -Wrestrict.
    if (slash == std::string::npos) {
        dir = std::string(1, '.');
        name = path;
    } else {
        dir = path.substr(0, slash == 0 ? 1 : slash);
        name = path.substr(slash + 1);
    }
}

mode_t creation_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
}  // namespace

std::vector<uint8_t> fresh_font_file() {
    std::vector<uint8_t> bytes(static_cast<size_t>(FRESH_FONT_FILE_SIZE));
    for (size_t i = 0; i < bytes.size(); i += 2) put_word(&bytes[i], END_MARK);
    return bytes;
}

void place_character(std::vector<uint8_t>& file, int char_index, const StrokeLibrary& lib) {
    std::vector<uint8_t> data = library_character_data(lib);
    put_bytes(file, size_t(character_data_offset(char_index)), data.data(), data.size());
    directory_entry entries[LIBRARY_SLOTS];
    int count = library_directory_entries(lib, char_index, entries);
    uint8_t block[DIRECTORY_BLOCK_SIZE];
    build_directory_block(entries, count, block);
    put_bytes(file, size_t(directory_block_offset(char_index)), block, sizeof block);
}

bool replace_file(const std::string& host_path, const std::vector<uint8_t>& bytes, mode_t mode,
                  std::string& reason) {
    std::string dir, name;
    split_path(host_path, dir, name);
    std::string temp = dir + "/." + name + ".XXXXXX";
    std::vector<char> temp_name(temp.begin(), temp.end());
    temp_name.push_back('\0');
    int fd = ::mkstemp(temp_name.data());
    if (fd < 0) {
        reason = os_reason("cannot create a temporary file");
        return false;
    }
    bool ok = true;
    if (::fchmod(fd, mode & 07777) != 0) {
        reason = os_reason("cannot set the permission bits");
        ok = false;
    } else if (!write_all(fd, bytes.data(), bytes.size())) {
        reason = os_reason("cannot write");
        ok = false;
    } else if (::fsync(fd) != 0) {
        reason = os_reason("cannot sync");
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        reason = os_reason("cannot close");
        ok = false;
    }
    if (ok && ::rename(temp_name.data(), host_path.c_str()) != 0) {
        reason = os_reason("cannot rename");
        ok = false;
    }
    if (!ok) ::unlink(temp_name.data());
    return ok;
}

bool create_font_file_if_missing(const std::string& host_path, bool& created, std::string& reason) {
    created = false;
    struct stat st;
    if (::stat(host_path.c_str(), &st) == 0) return true;
    if (errno != ENOENT) {
        reason = os_reason("cannot look at the font file");
        return false;
    }
    if (!replace_file(host_path, fresh_font_file(), creation_mode(), reason)) return false;
    created = true;
    return true;
}

bool read_whole_file(const std::string& host_path, std::vector<uint8_t>& bytes,
                     std::string& reason) {
    FILE* f = std::fopen(host_path.c_str(), "rb");
    if (!f) {
        reason = os_reason("cannot open");
        return false;
    }
    bool ok = true;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(f)) {
        reason = os_reason("cannot read");
        ok = false;
    }
    std::fclose(f);
    return ok;
}

bool write_font_character(const std::string& host_path, int char_index, const StrokeLibrary& lib,
                          std::string& reason) {
    if (char_index < 0 || char_index >= DIRECTORY_BLOCKS) {
        reason = "character index outside the directory";
        return false;
    }
    // Replace the file the name leads to, so a link keeps pointing at it.
    char resolved[PATH_MAX];
    if (!::realpath(host_path.c_str(), resolved)) {
        reason = os_reason("cannot find the font file");
        return false;
    }
    std::string path = resolved;
    // Opening for update is what tells a file we may change.
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) {
        reason = os_reason("cannot open the font file for update");
        return false;
    }
    struct stat st;
    bool ok = true;
    std::vector<uint8_t> bytes;
    if (::fstat(::fileno(f), &st) != 0) {
        reason = os_reason("cannot look at the font file");
        ok = false;
    } else {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        if (std::ferror(f)) {
            reason = os_reason("cannot read the font file");
            ok = false;
        }
    }
    std::fclose(f);
    if (!ok) return false;
    // A file cut short inside its directory gets the rest of a fresh
    // directory, so the blocks this save does not write still hold no contours.
    if (bytes.size() < size_t(FRESH_FONT_FILE_SIZE)) {
        std::vector<uint8_t> fresh = fresh_font_file();
        bytes.insert(bytes.end(), fresh.begin() + long(bytes.size()), fresh.end());
    }
    place_character(bytes, char_index, lib);
    return replace_file(path, bytes, st.st_mode, reason);
}
