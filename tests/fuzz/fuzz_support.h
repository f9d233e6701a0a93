// Helpers shared by the fuzz harnesses: the input as a real file (so seeking
// past the end and short reads behave as they do on disk), and a hard check
// that aborts, which libFuzzer reports as a crash with the input saved.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

// Aborts with the failed condition; the harnesses check what the readers
// promise about their results, beyond what the sanitizers see.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

// One in-memory file for the whole run, refilled with each input. The stream
// is opened read-only, as the editor opens the files it reads.
class InputFile {
  public:
    FILE* open(const uint8_t* data, size_t size) {
        close();
        if (fd_ < 0) fd_ = memfd_create("fuzz-input", 0);
        if (fd_ < 0 || ftruncate(fd_, 0) != 0) std::abort();
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd_, data + done, size - done, off_t(done));
            if (n <= 0) std::abort();
            done += size_t(n);
        }
        int fd = dup(fd_);
        if (fd < 0) std::abort();
        lseek(fd, 0, SEEK_SET);
        file_ = fdopen(fd, "rb");
        if (!file_) std::abort();
        return file_;
    }
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

  private:
    int fd_ = -1;
    FILE* file_ = nullptr;
};

// Whether every byte is 0 or 1, tested eight bytes at a time.
inline bool only_zero_or_one(const uint8_t* bytes, size_t size) {
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        high |= w;
    }
    for (; i < size; ++i) high |= bytes[i];
    return (high & 0xFEFEFEFEFEFEFEFEull) == 0;
}

inline int16_t get_i16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline uint16_t get_u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace fuzz
