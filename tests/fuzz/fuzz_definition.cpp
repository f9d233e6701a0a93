// The save path's definition file: the font directory field is read from
// the file, the font outline file names of the four typefaces are built from
// it and mapped onto host paths, as the save command does before it opens
// anything. Drive C is an empty temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fontfile/definition.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

namespace {
fuzz::InputFile input;
std::string drive_c;

// A mapped name stays inside its drive's folder (drive C, where a name
// without a drive is too): no ".." survives.
void check_inside(const std::string& base, const std::string& host_path) {
    FUZZ_CHECK(host_path.compare(0, base.size(), base) == 0);
    std::string rest = host_path.substr(base.size());
    FUZZ_CHECK(rest.empty() || rest[0] == '/');
    size_t at = 0;
    while (at < rest.size()) {
        size_t next = rest.find('/', at + 1);
        std::string part =
            rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        FUZZ_CHECK(part != "..");
        at = next == std::string::npos ? rest.size() : next;
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/glyphed-fuzz-def-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    drive_c = dir;
    files_map_drive('C', drive_c);
    std::atexit([] { rmdir(drive_c.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = input.open(data, size);
    char font_dir[FONT_DIR_BUFFER_SIZE];
    std::memset(font_dir, 0x55, sizeof font_dir);
    const FontDirStatus status = read_font_dir(file, font_dir);
    input.close();
    if (status != FontDirStatus::Ok) return 0;
    FUZZ_CHECK(std::memchr(font_dir, 0, FONT_DIR_FIELD_SIZE) != nullptr);
    FUZZ_CHECK(size >= size_t(FONT_DIR_OFFSET + FONT_DIR_FIELD_SIZE));
    FUZZ_CHECK(std::strcmp(font_dir, reinterpret_cast<const char*>(data) + FONT_DIR_OFFSET) == 0);
    for (int typeface = 1; typeface <= TYPEFACE_COUNT; ++typeface) {
        const std::string name = font_file_dos_name(font_dir, typeface);
        FUZZ_CHECK(name.size() == std::strlen(font_dir) + 13);
        std::string host;
        if (!dos_to_host_path(name.c_str(), host)) continue;
        const bool has_drive = name.size() >= 2 && name[1] == ':';
        // Only drive C is mapped, so no other drive may give a path.
        FUZZ_CHECK(!has_drive || (name[0] | 0x20) == 'c');
        // A name without a drive is on drive C as well.
        check_inside(drive_c, host);
    }
    return 0;
}
