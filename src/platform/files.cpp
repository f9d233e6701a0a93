// DOS names on the host: the drive picks a folder, the components are
// matched case-insensitively against what exists, and neither ".." nor a
// symbolic link may lead out of the drive's folder.
#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string drives[26];
bool mapped[26];

struct DriveDefaults {
    DriveDefaults() { files_reset_drives(); }
} drive_defaults;

bool same_ignoring_case(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

// The entry of folder dir whose name matches name: the exact name when it
// exists, else the first case-insensitive match, else name itself (a file
// about to be created).
std::string match_component(const std::string& dir, const std::string& name) {
    struct stat sb;
    std::string exact = dir;
    exact += '/';
    exact += name;
    if (stat(exact.c_str(), &sb) == 0) return name;
    DIR* d = opendir(dir.c_str());
    if (!d) return name;
    std::string found = name;
    while (dirent* e = readdir(d)) {
        if (same_ignoring_case(name, e->d_name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// path (made of base and plain components) stays inside base's folder once
// symbolic links are followed: its longest existing part resolves inside,
// and no link that leads nowhere would take a new file elsewhere.
bool stays_inside(const std::string& base, const std::string& path) {
    char root[PATH_MAX], real[PATH_MAX];
    if (!realpath(base.c_str(), root)) return false;
    std::string probe = path;
    while (!realpath(probe.c_str(), real)) {
        struct stat sb;
        if ((errno != ENOENT && errno != ENOTDIR) || lstat(probe.c_str(), &sb) == 0) return false;
        size_t slash = probe.rfind('/');
        if (slash == std::string::npos || slash == 0) return false;
        probe.resize(slash);
    }
    const std::string r = real, top = root;
    if (r == top) return true;
    return r.compare(0, top.size(), top) == 0 && (top == "/" || r[top.size()] == '/');
}

}  // namespace

void files_map_drive(char letter, const std::string& host_dir) {
    int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (i < 0 || i >= 26) return;
    std::string dir = host_dir.empty() ? "." : host_dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    drives[i] = dir;
    mapped[i] = true;
}

void files_reset_drives() {
    for (int i = 0; i < 26; ++i) {
        drives[i].clear();
        mapped[i] = false;
    }
    drives['C' - 'A'].assign(1, '.');
    mapped['C' - 'A'] = true;
}

bool dos_to_host_path(const char* dos_name, std::string& host_path) {
    if (!dos_name) return false;
    std::string name = dos_name;
    // A name without a drive is on the current drive, C:, whose current
    // folder is its root: "\\x" and "x" both start there.
    std::string base = drives['C' - 'A'];
    size_t at = 0;
    if (name.size() >= 2 && name[1] == ':') {
        int i = std::toupper(static_cast<unsigned char>(name[0])) - 'A';
        if (i < 0 || i >= 26 || !mapped[i]) return false;
        base = drives[i];
        at = 2;
    }
    // Both separators split: '/' would separate on the host anyway, so it
    // must take part in the ".." check.
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&]() -> bool {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
        part.clear();
        return true;
    };
    for (; at < name.size(); ++at) {
        char c = name[at];
        if (c == '\\' || c == '/') {
            if (!flush()) return false;
        } else {
            part += c;
        }
    }
    if (!flush()) return false;
    if (parts.empty()) return false;

    std::string path = base;
    for (const std::string& p : parts) {
        std::string matched = match_component(path, p);
        path += '/';
        path += matched;
    }
    // A symbolic link inside the drive may not lead out of it.
    if (!stays_inside(base, path)) return false;
    host_path = path;
    return true;
}

FILE* dos_fopen(const char* dos_name, const char* mode) {
    std::string path;
    if (!dos_to_host_path(dos_name, path)) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}
