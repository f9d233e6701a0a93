// Opening files for reading without surprises: a name that leads to a FIFO,
// a device, a folder or anything else that is not a regular file is refused
// before a byte is read, the open never blocks (a FIFO without a writer),
// and a size limit is checked before reading, so /dev/zero or a 3 GB file
// cost nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// No limit on the file's size (the caller reads only what it needs).
constexpr long long ANY_SIZE = -1;

// Opens host_path for reading ("rb"). Refused, with nullptr and a one-line
// English reason: a name that cannot be opened, a file that is not a regular
// file, a file longer than max_size bytes (unless max_size is ANY_SIZE).
// errno tells the cause: the open's own, EINVAL for a non-regular file,
// EFBIG for a file over the limit.
FILE* open_checked(const std::string& host_path, long long max_size, std::string& reason);

// Opens host_path for writing ("wb": created or emptied) without blocking:
// an existing name that leads to anything but a regular file (a FIFO, a
// device) is refused before it is opened, so no FIFO without a reader
// holds the program. Refused with nullptr and a one-line reason ("not a
// regular file", or the system's reason such as "Is a directory").
FILE* create_checked(const std::string& host_path, std::string& reason);

// The same for a DOS name through the drive mapping (ENOENT when the name
// cannot be mapped).
FILE* dos_open_checked(const char* dos_name, long long max_size, std::string& reason);

// The whole content of a regular file of at most max_size bytes. A file that
// grows past the limit while it is read is refused too.
bool read_file_checked(const std::string& host_path, size_t max_size, std::vector<uint8_t>& bytes,
                       std::string& reason);

// The rest of an open stream (standard input, a pipe) of at most max_size
// bytes: reading stops at max_size + 1 bytes and refuses the stream.
bool read_stream_limited(FILE* stream, size_t max_size, std::vector<uint8_t>& bytes,
                         std::string& reason);
