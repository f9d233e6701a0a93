/*
 * Reads and writes the font directory, a zero-terminated field at a fixed offset in the definition
 * file. Both writers take their bytes from definition_bytes, so the stream and the locked file get
 * the same content.
 */
#include "fontfile/definition.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/checked_open.h"
#include "platform/file_lock.h"
#include "platform/files.h"

FontDirStatus read_font_dir(FILE* def, char* font_dir) {
    if (std::fseek(def, FONT_DIR_OFFSET, SEEK_SET) != 0) return FontDirStatus::Bad;
    char field[FONT_DIR_FIELD_SIZE];
    if (std::fread(field, 1, sizeof field, def) != sizeof field) return FontDirStatus::Bad;
    // Without a zero byte the field would not be a C string. font_dir is written only after this
    // test, so it keeps its old content on Bad.
    if (!std::memchr(field, 0, sizeof field)) return FontDirStatus::Bad;
    std::memset(font_dir, 0, FONT_DIR_BUFFER_SIZE);
    std::memcpy(font_dir, field, sizeof field);
    return FontDirStatus::Ok;
}

FontDirStatus read_definition_file(char* font_dir) {
    // Only the first 63 bytes are read, so any size will do; a FIFO or
    // device is refused without blocking on it.
    std::string reason;
    FILE* def = dos_open_checked(DEFINITION_FILE, ANY_SIZE, reason);
    // errno has to be read before another call can change it.
    if (!def) return errno == EINVAL ? FontDirStatus::Bad : FontDirStatus::Missing;
    FontDirStatus status = read_font_dir(def, font_dir);
    std::fclose(def);
    return status;
}

std::string font_file_dos_name(const char* font_dir, int typeface) {
    char name[FONT_DIR_BUFFER_SIZE + 16];
    // Typeface 3 in "c:\fonts" gives "c:\fonts\foutline.e02": the digit is one less than the
    // typeface.
    std::snprintf(name, sizeof name, "%s\\foutline.e0%1d", font_dir, typeface - 1);
    return name;
}

namespace {
bool definition_bytes(const char* font_dir, std::vector<uint8_t>& bytes) {
    size_t len = std::strlen(font_dir);
    // A name that fills the field is refused too, as it would leave no room for the terminating
    // zero.
    if (len >= size_t(FONT_DIR_FIELD_SIZE)) return false;
    bytes.assign(size_t(FONT_DIR_OFFSET + FONT_DIR_FIELD_SIZE), 0);
    std::memcpy(bytes.data() + FONT_DIR_OFFSET, font_dir, len);
    return true;
}
}  // namespace

bool write_definition_file(FILE* def, const char* font_dir) {
    std::vector<uint8_t> bytes;
    if (!definition_bytes(font_dir, bytes)) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), def) != bytes.size()) return false;
    // Flushing brings out write errors still held back by buffering. The stream stays open for the
    // caller.
    return std::fflush(def) == 0;
}

bool store_definition_file(const std::string& host_path, const char* font_dir,
                           std::string& reason) {
    std::vector<uint8_t> bytes;
    if (!definition_bytes(font_dir, bytes)) {
        reason = "the font directory is longer than 40 characters";
        return false;
    }
    return write_file_locked(host_path, bytes, reason);
}
