#include "tool/streams.h"

#include <cerrno>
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

// The first `limit` bytes of standard input; the rest stays unread.
bool read_stdin_prefix(size_t limit, std::vector<uint8_t>& bytes, std::string& reason) {
    bytes.resize(limit);
    bytes.resize(std::fread(bytes.data(), 1, limit, stdin));
    if (std::ferror(stdin)) {
        reason = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

ToolInput::~ToolInput() {
    if (file_) std::fclose(file_);
}

bool ToolInput::open(const std::string& name, size_t limit, bool refuse_longer,
                     std::string& reason) {
    if (!is_stdio_name(name)) {
        // Readers seek and read only what they need: no size limit.
        file_ = open_checked(name, ANY_SIZE, reason);
        return file_ != nullptr;
    }
    std::vector<uint8_t> bytes;
    if (refuse_longer) {
        if (!read_stream_limited(stdin, limit, bytes, reason)) return false;
    } else if (!read_stdin_prefix(limit, bytes, reason)) {
        return false;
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
    if (!is_stdio_name(name)) return read_whole_file(name, bytes, reason);
    return read_stream_limited(stdin, limit, bytes, reason);
}

ToolOutput::~ToolOutput() {
    // Not closed: an error path has spoken already, and a file is left as it was.
    if (file_ && file_ != stdout) std::fclose(file_);
    std::free(buffer_);
}

bool ToolOutput::open(const std::string& name) {
    name_ = name;
    if (is_stdio_name(name)) {
        file_ = stdout;
        return true;
    }
    file_ = open_memstream(&buffer_, &size_);
    if (!file_) tool_fail("cannot write %s: %s", name.c_str(), std::strerror(errno));
    return file_ != nullptr;
}

bool ToolOutput::close() {
    FILE* f = file_;
    file_ = nullptr;
    if (!f) return false;
    std::string reason;
    bool ok;
    if (f == stdout) {
        ok = std::fflush(f) == 0 && !std::ferror(f);
        if (!ok) reason = std::strerror(errno);
    } else {
        ok = std::fclose(f) == 0;
        if (!ok)
            reason = std::strerror(errno);
        else
            ok = write_own_file(name_, std::string(buffer_, size_), reason);
    }
    if (!ok) tool_fail("cannot write %s: %s", stream_label(name_, true).c_str(), reason.c_str());
    return ok;
}

bool write_tool_output(const std::string& name, const void* data, size_t size) {
    ToolOutput out;
    if (!out.open(name)) return false;
    std::fwrite(data, 1, size, out.file());
    return out.close();
}
