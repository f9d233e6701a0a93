#include "tool/streams.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontfile/font_store.h"
#include "platform/atomic_file.h"
#include "platform/checked_open.h"
#include "tool/tool.h"

bool is_stdio_name(const std::string& name) { return name == "-"; }

std::string stream_label(const std::string& name, bool output) {
    if (!is_stdio_name(name)) return name;
    return output ? "standard output" : "standard input";
}

namespace {

// Up to limit + 1 bytes of standard input, so that one more than the limit
// tells a longer input. False with a reason.
bool read_stdin(size_t limit, std::vector<char>& bytes, std::string& reason) {
    bytes.clear();
    char chunk[65536];
    while (bytes.size() <= limit) {
        const size_t want = std::min(sizeof chunk, limit + 1 - bytes.size());
        const size_t n = std::fread(chunk, 1, want, stdin);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < want) break;
    }
    if (std::ferror(stdin)) {
        reason = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    return true;
}

std::string too_long(size_t limit) { return "more than " + std::to_string(limit) + " bytes"; }

}  // namespace

ToolInput::~ToolInput() {
    if (file_) std::fclose(file_);
}

bool ToolInput::open(const std::string& name, size_t limit, bool refuse_longer,
                     std::string& reason) {
    if (!is_stdio_name(name)) {
        struct stat st;
        if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            reason = "is a directory";
            return false;
        }
        // A FIFO or device is refused without blocking on it; the reader
        // reads no further than it needs.
        file_ = open_checked(name, ANY_SIZE, reason);
        return file_ != nullptr;
    }
    std::vector<char> bytes;
    if (!read_stdin(limit, bytes, reason)) return false;
    if (bytes.size() > limit) {
        if (refuse_longer) {
            reason = too_long(limit);
            return false;
        }
        bytes.resize(limit);
    }
    // A temporary file behaves as the named file would, seeks past the end
    // included.
    file_ = std::tmpfile();
    if (!file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fflush(file_) != 0) {
        reason =
            std::string("cannot keep standard input in a temporary file: ") + std::strerror(errno);
        return false;
    }
    std::rewind(file_);
    return true;
}

bool read_tool_input(const std::string& name, size_t limit, std::vector<uint8_t>& bytes,
                     std::string& reason) {
    bytes.clear();
    if (!is_stdio_name(name)) return read_whole_file(name, bytes, reason);
    std::vector<char> in;
    if (!read_stdin(limit, in, reason)) return false;
    if (in.size() > limit) {
        reason = too_long(limit);
        return false;
    }
    bytes.assign(in.begin(), in.end());
    return true;
}

ToolOutput::~ToolOutput() {
    // Not closed: an error path already spoke; the file stays as it was.
    if (file_ && file_ != stdout) std::fclose(file_);
    std::free(buffer_);
}

// A file is written all-or-nothing at close(): until then its content grows in
// memory, so a failed run leaves the old file as it was.
bool ToolOutput::open(const std::string& name) {
    name_ = name;
    if (is_stdio_name(name)) {
        file_ = stdout;
        return true;
    }
    file_ = open_memstream(&buffer_, &buffer_size_);
    if (!file_) tool_fail("cannot write %s: %s", name.c_str(), std::strerror(errno));
    return file_ != nullptr;
}

bool ToolOutput::close() {
    FILE* f = file_;
    file_ = nullptr;
    if (!f) return false;
    if (f == stdout) {
        const bool ok = !std::ferror(f) && std::fflush(f) == 0;
        if (!ok)
            tool_fail("cannot write %s: %s", stream_label(name_, true).c_str(),
                      std::strerror(errno));
        return ok;
    }
    if (std::ferror(f) || std::fclose(f) != 0) {
        tool_fail("cannot write %s: %s", name_.c_str(), std::strerror(errno));
        return false;
    }
    std::string reason;
    if (!write_own_file(name_, std::string(buffer_, buffer_size_), reason)) {
        tool_fail("cannot write %s: %s", name_.c_str(), reason.c_str());
        return false;
    }
    return true;
}

bool write_tool_output(const std::string& name, const void* data, size_t size) {
    ToolOutput out;
    if (!out.open(name)) return false;
    std::fwrite(data, 1, size, out.file());
    return out.close();
}
