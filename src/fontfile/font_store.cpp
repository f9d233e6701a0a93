/*
 * Builds and changes font files as byte vectors in memory and replaces the file on disk as a whole
 * while holding its lock. A save locks, tests that the file opens for update, reads it, completes
 * a short directory, then checks and places each character in that one buffer and writes it once.
 * Saving a single character is a batch of one. The lock is asked for by host_path, but the saving
 * and creating code then works on lock.target().
 */
#include "fontfile/font_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fontfile/font_reader.h"
#include "fontfile/layout.h"
#include "platform/atomic_file.h"
#include "platform/checked_open.h"

namespace {
// Reads errno, so it has to be called before anything else can change it after the failed call.
std::string os_reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Grows the content only when the written range ends behind it, with zeros in the gap: 30 bytes
// put at 198,656 into a file of 196,608 bytes leave 2,048 zero bytes between and a size of
// 198,686. The early return keeps an empty write from growing the file up to its position.
void put_bytes(std::vector<uint8_t>& file, size_t at, const uint8_t* bytes, size_t count) {
    if (count == 0) return;
    if (file.size() < at + count) file.resize(at + count, 0);
    std::memcpy(file.data() + at, bytes, count);
}
}  // namespace

LockWait font_lock_wait(const std::string& host_path) {
    LockWait wait;
    // The path is captured by value, so the callback stays usable after the caller's string is
    // gone.
    wait.on_wait = [host_path] {
        std::fprintf(stderr, "%s: waiting for another program's save to finish\n",
                     host_path.c_str());
    };
    return wait;
}

std::vector<uint8_t> fresh_font_file() {
    std::vector<uint8_t> bytes(static_cast<size_t>(FRESH_FONT_FILE_SIZE));
    for (size_t i = 0; i < bytes.size(); i += 2) put_word(&bytes[i], END_MARK);
    return bytes;
}

bool place_character_data(std::vector<uint8_t>& file, int char_index,
                          const directory_entry* entries, int count,
                          const std::vector<uint8_t>& data) {
    // Tested before the first byte changes, because data and directory block must change together
    // or not at all.
    if (!fits_character_area(char_index, entries, count, data.size())) return false;
    put_bytes(file, size_t(character_data_offset(char_index)), data.data(), data.size());
    uint8_t block[DIRECTORY_BLOCK_SIZE];
    build_directory_block(entries, count, block);
    put_bytes(file, size_t(directory_block_offset(char_index)), block, sizeof block);
    return true;
}

bool place_character(std::vector<uint8_t>& file, int char_index, const StrokeLibrary& lib) {
    directory_entry entries[LIBRARY_SLOTS];
    // Entries and data come from the same library under the same limits, so the offsets in the
    // entries match the bytes placed. The count never exceeds LIBRARY_SLOTS, the size of the
    // array.
    const int count = library_directory_entries(lib, char_index, entries);
    return place_character_data(file, char_index, entries, count, library_character_data(lib));
}

bool create_font_file_if_missing(const std::string& host_path, bool& created, std::string& reason) {
    created = false;
    FileLock lock;
    if (!lock.acquire(host_path, reason, font_lock_wait(host_path))) return false;
    struct stat st;
    // The look happens under the lock, so another program that takes the lock cannot create the
    // file between this test and the write. Only ENOENT counts as missing; with any other error
    // the file may exist and must not be replaced.
    if (::stat(lock.target().c_str(), &st) == 0) return true;
    if (errno != ENOENT) {
        reason = os_reason("cannot look at the font file");
        return false;
    }
    std::vector<uint8_t> fresh = fresh_font_file();
    if (!write_file_atomic(lock.target(), fresh.data(), fresh.size(), reason)) return false;
    created = true;
    return true;
}

bool read_whole_file(const std::string& host_path, std::vector<uint8_t>& bytes,
                     std::string& reason) {
    return read_shared_file(host_path, size_t(FONT_FILE_MAX_SIZE), bytes, reason,
                            font_lock_wait(host_path));
}

bool write_font_characters(const std::string& host_path, std::vector<FontCharacterWrite>& writes,
                           std::string& reason) {
    for (FontCharacterWrite& w : writes) {
        w.ok = false;
        w.bad_file = false;
        w.reason.clear();
    }
    // From reading the old content to the rename, no other save comes between.
    FileLock lock;
    if (!lock.acquire(host_path, reason, font_lock_wait(host_path))) return false;
    const std::string& path = lock.target();
    // Opening for update is what tells a file we may change.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A rename needs rights on the directory only, so without this test a read-only file would be
    // replaced. Without O_CREAT a missing file fails here too.
    if (fd < 0) {
        reason = os_reason("cannot open the font file for update");
        return false;
    }
    ::close(fd);
    std::vector<uint8_t> bytes;
    if (!read_file_checked(path, size_t(FONT_FILE_MAX_SIZE), bytes, reason)) {
        // Relies on the errno left by read_file_checked, so nothing may come between. A file that
        // is too large is a fault of the file itself and is marked on every write; other read
        // errors are not.
        if (errno == EFBIG)
            for (FontCharacterWrite& w : writes) w.bad_file = true;
        return false;
    }
    // A file cut short inside its directory gets the rest of a fresh
    // directory, so the blocks this save does not write still hold no contours.
    if (bytes.size() < size_t(FRESH_FONT_FILE_SIZE)) {
        std::vector<uint8_t> fresh = fresh_font_file();
        // The tail is taken from the same offset in the fresh file, so the FE FF pairs stay in
        // step even after an odd length. A file of 1,000 bytes keeps them and gains bytes 1,000 to
        // 196,607.
        bytes.insert(bytes.end(), fresh.begin() + long(bytes.size()), fresh.end());
    }
    bool placed = false;
    for (FontCharacterWrite& w : writes) {
        if (w.char_index < 0 || w.char_index >= DIRECTORY_BLOCKS) {
            w.reason = "character index outside the directory";
            continue;
        }
        // A file the reader refuses stays as it is: a save must not report
        // success for a file nothing can read. Each character is checked
        // against the content the saves before it left, as its own save would.
        std::vector<font_character> characters;
        font_file_error error;
        if (!read_font_file(bytes.data(), bytes.size(), characters, error)) {
            w.reason = describe_font_error(host_path, error);
            w.bad_file = true;
            continue;
        }
        // lib must be set for a write that gets this far, as it is dereferenced here.
        if (!place_character(bytes, w.char_index, *w.lib)) {
            w.reason = "the contours do not fit the character's area in the font file";
            continue;
        }
        // Provisional until the file is written; a failed write takes it back below.
        w.ok = placed = true;
    }
    // True here means only that nothing failed for the file as a whole: it is left untouched, and
    // each write's reason tells why it was left out. Callers have to look at ok as well.
    if (!placed) return true;
    if (write_file_atomic(path, bytes.data(), bytes.size(), reason)) return true;
    for (FontCharacterWrite& w : writes) w.ok = false;
    return false;
}

bool write_font_character(const std::string& host_path, int char_index, const StrokeLibrary& lib,
                          std::string& reason, bool* bad_file) {
    if (bad_file) *bad_file = false;
    if (char_index < 0 || char_index >= DIRECTORY_BLOCKS) {
        reason = "character index outside the directory";
        return false;
    }
    std::vector<FontCharacterWrite> one(1);
    one[0].char_index = char_index;
    one[0].lib = &lib;
    const bool written = write_font_characters(host_path, one, reason);
    // Copied before the result is tested, since a failed read can set bad_file too.
    if (bad_file) *bad_file = one[0].bad_file;
    if (!written) return false;
    if (!one[0].ok) reason = one[0].reason;
    return one[0].ok;
}
