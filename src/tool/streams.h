// Inputs and outputs of glyphed-tool commands, where "-" names standard
// input (for an input) or standard output (for an output).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

bool is_stdio_name(const std::string& name);

// The name of an input or output in messages: "standard input" or
// "standard output" for "-", else the name itself.
std::string stream_label(const std::string& name, bool output);

// An input opened for reading with seeks: the file itself (a regular file
// only), or standard input copied into a temporary file. Standard input is
// read up to `limit` bytes, the most the command's reader would take from a
// file; with refuse_longer a longer standard input is an error, otherwise
// the rest stays unread, as the rest of a long file does.
class ToolInput {
  public:
    ToolInput() = default;
    ToolInput(const ToolInput&) = delete;
    ToolInput& operator=(const ToolInput&) = delete;
    ~ToolInput();

    // False with a reason ("No such file or directory", "is a directory").
    bool open(const std::string& name, size_t limit, bool refuse_longer, std::string& reason);
    FILE* file() const { return file_; }

  private:
    FILE* file_ = nullptr;
};

// The whole of a file or of standard input; standard input is refused when it
// holds more than `limit` bytes. False with a reason.
bool read_tool_input(const std::string& name, size_t limit, std::vector<uint8_t>& bytes,
                     std::string& reason);

// An output, a file or standard output: writes go to file(); close() writes
// a file all-or-nothing (a failure leaves the old content) and reports a
// failed write with tool_fail ("glyphed-tool: COMMAND: cannot write NAME:
// reason"). An output never closed leaves its file untouched.
class ToolOutput {
  public:
    ToolOutput() = default;
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;
    ~ToolOutput();

    // False after the message.
    bool open(const std::string& name);
    FILE* file() const { return file_; }
    // False after the message.
    bool close();

  private:
    std::string name_;
    FILE* file_ = nullptr;
    char* buffer_ = nullptr;  // a file's content until close()
    size_t size_ = 0;
};

// Writes all of data to a file or standard output; false after the message.
bool write_tool_output(const std::string& name, const void* data, size_t size);
inline bool write_tool_output(const std::string& name, const std::string& text) {
    return write_tool_output(name, text.data(), text.size());
}
