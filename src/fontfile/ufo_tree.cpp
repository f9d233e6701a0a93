/*
 * Duplicates a folder tree by recursion, hard-linking regular files and copying bytes only where a
 * link fails. Linked files share their content with the source, so a caller must unlink a file in
 * the copy before writing it anew, as write_text in ufo_writer.cpp does. The first error ends the
 * walk and leaves dst partly filled for the caller to remove. The sweep of stale folders goes by
 * name alone and would take a live update's folder too, so write_ufo runs it under the lock,
 * before making its own.
 */
#include "fontfile/ufo_tree.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "platform/checked_open.h"

namespace fs = std::filesystem;

namespace {
std::string os_reason(const std::string& path) { return path + ": " + std::strerror(errno); }

// The content of the regular file src into a new file dst; false with errno.
bool copy_content(const std::string& src, const std::string& dst, const struct stat& st,
                  std::string& reason) {
    std::string why;
    FILE* in = open_checked(src, ANY_SIZE, why);
    if (!in) {
        reason = src + ": " + why;
        return false;
    }
    // O_EXCL makes an existing dst an error instead of overwriting it; 0600 keeps the content
    // private until the final mode is set below.
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        reason = os_reason(dst);
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char chunk[65536];
    size_t n;
    while (ok && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        // A write may take fewer bytes than offered: if 40000 of 65536 go out, the next round
        // offers 25536 from chunk + 40000.
        for (size_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, chunk + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write of 0 sets no errno, so os_reason needs one supplied.
                if (w == 0) errno = ENOSPC;
                reason = os_reason(dst);
                ok = false;
            } else {
                done += size_t(w);
            }
        }
    }
    // fread returns 0 at the end and on an error alike; without this test a truncated copy would
    // pass as whole.
    if (ok && std::ferror(in)) {
        reason = os_reason(src);
        ok = false;
    }
    std::fclose(in);
    if (ok) {
        // After the owner: a change of owner clears the set-id bits.
        if (::fchown(out, st.st_uid, st.st_gid) != 0 && ::fchown(out, uid_t(-1), st.st_gid) != 0) {}
        ::fchmod(out, st.st_mode & 07777);
    }
    if (::close(out) != 0 && ok) {
        reason = os_reason(dst);
        ok = false;
    }
    return ok;
}
}  // namespace

// text is replaced only on success, byte for byte.
bool read_ufo_file(const std::string& path, std::string& text, std::string& reason) {
    std::vector<uint8_t> bytes;
    if (!read_file_checked(path, UFO_FILE_MAX_SIZE, bytes, reason)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Best effort: failures are not reported. chmod follows a symbolic link though lchown does not, so
// path must not be one.
void take_owner_and_mode(const std::string& path, const struct stat& like) {
    if (::lchown(path.c_str(), like.st_uid, like.st_gid) != 0)
        ::lchown(path.c_str(), uid_t(-1), like.st_gid);  // at least the group, where we are in it
    ::chmod(path.c_str(), like.st_mode & 07777);
}

bool copy_ufo_tree(const std::string& src, const std::string& dst, std::string& reason) {
    DIR* d = ::opendir(src.c_str());
    if (!d) {
        reason = os_reason(src);
        return false;
    }
    // Names are gathered first, so no directory stream stays open during the recursion.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    ::closedir(d);
    for (const std::string& n : names) {
        const std::string from = src + "/" + n, to = dst + "/" + n;
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0) {
            reason = os_reason(from);
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            // 0700 lets the recursion fill the folder; a source mode such as 0555, set before
            // that, could block it.
            if (::mkdir(to.c_str(), 0700) != 0) {
                reason = os_reason(to);
                return false;
            }
            if (!copy_ufo_tree(from, to, reason)) return false;
            take_owner_and_mode(to, st);
        } else if (S_ISLNK(st.st_mode)) {
            // One byte more than the link's text: for a length of 6, readlink filling all 7 means
            // the text grew and may be cut off, so it is refused.
            std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
            ssize_t len = ::readlink(from.c_str(), target.data(), target.size());
            if (len < 0 || size_t(len) >= target.size()) {
                reason = from + ": cannot read the link";
                return false;
            }
            if (::symlink(std::string(target.data(), size_t(len)).c_str(), to.c_str()) != 0) {
                reason = os_reason(to);
                return false;
            }
            if (::lchown(to.c_str(), st.st_uid, st.st_gid) != 0) {}
        } else if (S_ISREG(st.st_mode)) {
            // A link is the same file: owner, group and mode come with it.
            if (::link(from.c_str(), to.c_str()) != 0 && !copy_content(from, to, st, reason))
                return false;
        } else {
            reason = from + ": not a regular file";
            return false;
        }
    }
    return true;
}

// For "/a/F.ufo" the prefix is ".F.ufo.new-", which also matches names ending in ".old".
void remove_stale_updates(const std::string& real_path) {
    const fs::path p(real_path);
    std::string prefix(1, '.');  // built step by step: GCC 12 warns falsely (-Wrestrict)
    prefix += p.filename().string();
    prefix += ".new-";
    std::string parent = p.parent_path().string();
    if (parent.empty()) parent.assign(1, '.');
    DIR* d = ::opendir(parent.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) stale.push_back(e->d_name);
    ::closedir(d);
    // remove_all takes symbolic links away, never what they lead to.
    std::error_code ec;
    // With ec a failed removal does not throw, and the remaining folders are still tried.
    for (const std::string& s : stale) fs::remove_all(parent + "/" + s, ec);
}
