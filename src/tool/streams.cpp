/*
 * Lets commands treat "-" and file names alike. ToolInput spools standard input into a temporary
 * file so that readers can seek in it. ToolOutput gathers a named file's content in memory and
 * writes it out only in close(), so a command that fails earlier leaves the target as it was.
 * Callers must call close() and heed its result, as the destructor only releases resources.
 */
#include "tool/streams.h"

#include <algorithm>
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

// Copies standard input into `to`, at most `limit` bytes; with
// refuse_longer, one byte more is read to tell a longer input and refuse
// it. False with a reason.
bool copy_stdin(FILE* to, size_t limit, bool refuse_longer, std::string& reason) {
    char chunk[65536];
    size_t total = 0;
    // With a limit of 8196 and refuse_longer, up to 8197 bytes are asked for.
    const size_t most = refuse_longer ? limit + 1 : limit;
    while (total < most) {
        const size_t want = std::min(sizeof chunk, most - total);
        const size_t n = std::fread(chunk, 1, want, stdin);
        total += n;
        // Can only be true with refuse_longer, as otherwise most equals limit.
        if (total > limit) {
            reason = "longer than the " + std::to_string(limit) + " bytes a file may have";
            return false;
        }
        if (std::fwrite(chunk, 1, n, to) != n) {
            reason = std::string("cannot keep standard input in a temporary file: ") +
                     std::strerror(errno);
            return false;
        }
        // fread returns less than asked only at the end of input or on an error; the ferror test
        // below tells which.
        if (n < want) break;
    }
    if (std::ferror(stdin)) {
        reason = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

// Closing a file from tmpfile() also deletes it.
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
    // A temporary file behaves as the named file would, seeks past the end
    // included.
    file_ = std::tmpfile();
    if (!file_) {
        reason =
            std::string("cannot keep standard input in a temporary file: ") + std::strerror(errno);
        return false;
    }
    // On failure file_ stays set and the destructor closes it.
    if (!copy_stdin(file_, limit, refuse_longer, reason)) return false;
    // Buffered bytes may meet a full disk only now, so the flush is checked before anyone reads.
    if (std::fflush(file_) != 0) {
        reason =
            std::string("cannot keep standard input in a temporary file: ") + std::strerror(errno);
        return false;
    }
    // The copy left the position at the end; readers start at byte 0.
    std::rewind(file_);
    return true;
}

bool read_tool_input(const std::string& name, size_t limit, std::vector<uint8_t>& bytes,
                     std::string& reason) {
    // The limit applies to standard input only.
    if (!is_stdio_name(name)) return read_whole_file(name, bytes, reason);
    return read_stream_limited(stdin, limit, bytes, reason);
}

ToolOutput::~ToolOutput() {
    // Not closed: an error path has spoken already, and a file is left as it was.
    if (file_ && file_ != stdout) std::fclose(file_);
    // open_memstream allocates this buffer with malloc and leaves it to the caller. It is freed
    // after the stream is closed, since fclose still updates it.
    std::free(buffer_);
}

bool ToolOutput::open(const std::string& name) {
    name_ = name;
    if (is_stdio_name(name)) {
        file_ = stdout;
        return true;
    }
    // Nothing touches the named file here; the text grows in memory.
    file_ = open_memstream(&buffer_, &size_);
    if (!file_) tool_fail("cannot write %s: %s", name.c_str(), std::strerror(errno));
    return file_ != nullptr;
}

// file_ is cleared first so that the destructor does not close the stream a second time; calling
// close() again returns false.
bool ToolOutput::close() {
    FILE* f = file_;
    file_ = nullptr;
    if (!f) return false;
    std::string reason;
    bool ok;
    if (f == stdout) {
        // ferror also catches a write that failed earlier, even if this flush succeeds.
        ok = std::fflush(f) == 0 && !std::ferror(f);
        if (!ok) reason = std::strerror(errno);
    } else {
        // buffer_ and size_ are dependable only after a flush or close, so the stream is closed
        // before they are read.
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
