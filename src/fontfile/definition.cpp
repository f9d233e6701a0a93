#include "fontfile/definition.h"

#include <cstring>

#include "platform/files.h"

FontDirStatus read_font_dir(FILE* def, char* font_dir) {
    if (std::fseek(def, FONT_DIR_OFFSET, SEEK_SET) != 0) return FontDirStatus::Bad;
    char field[FONT_DIR_FIELD_SIZE];
    if (std::fread(field, 1, sizeof field, def) != sizeof field) return FontDirStatus::Bad;
    if (!std::memchr(field, 0, sizeof field)) return FontDirStatus::Bad;
    std::memset(font_dir, 0, FONT_DIR_BUFFER_SIZE);
    std::memcpy(font_dir, field, sizeof field);
    return FontDirStatus::Ok;
}

FontDirStatus read_definition_file(char* font_dir) {
    FILE* def = dos_fopen(DEFINITION_FILE, "rb");
    if (!def) return FontDirStatus::Missing;
    FontDirStatus status = read_font_dir(def, font_dir);
    std::fclose(def);
    return status;
}

std::string font_file_dos_name(const char* font_dir, int typeface) {
    char name[FONT_DIR_BUFFER_SIZE + 16];
    std::snprintf(name, sizeof name, "%s\\foutline.e0%1d", font_dir, typeface - 1);
    return name;
}

bool write_definition_file(FILE* def, const char* font_dir) {
    size_t len = std::strlen(font_dir);
    if (len >= size_t(FONT_DIR_FIELD_SIZE)) return false;
    unsigned char bytes[FONT_DIR_OFFSET + FONT_DIR_FIELD_SIZE] = {};
    std::memcpy(bytes + FONT_DIR_OFFSET, font_dir, len);
    if (std::fwrite(bytes, 1, sizeof bytes, def) != sizeof bytes) return false;
    return std::fflush(def) == 0;
}
