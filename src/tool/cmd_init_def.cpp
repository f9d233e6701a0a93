// glyphed-tool init-def: a definition file naming the font directory.
#include <cstdio>
#include <cstring>
#include <string>

#include "fontfile/definition.h"
#include "platform/files.h"
#include "tool/tool.h"
#include "tool/cmd_drive_option.h"

namespace {
int run_init_def(int argc, char** argv) {
    const char* font_dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        int used = parse_drive_option(argc, argv, i);
        if (used < 0) return 2;
        if (used > 0) {
            i += used - 1;
            continue;
        }
        if (font_dir) {
            font_dir = nullptr;  // more than one name
            break;
        }
        font_dir = argv[i];
    }
    if (!font_dir || !*font_dir) {
        std::fprintf(stderr, "usage: glyphed-tool init-def [--drive L=DIR ...] FONT_DIR\n");
        return 2;
    }
    if (std::strlen(font_dir) > size_t(FONT_DIR_FIELD_SIZE - 1)) {
        std::fprintf(stderr, "init-def: the font directory '%s' is longer than %d characters\n",
                     font_dir, FONT_DIR_FIELD_SIZE - 1);
        return 1;
    }
    std::string host;
    if (!dos_to_host_path(DEFINITION_FILE, host)) {
        std::fprintf(stderr, "init-def: %s cannot be mapped to a host file\n", DEFINITION_FILE);
        return 1;
    }
    std::string reason;
    if (!store_definition_file(host, font_dir, reason)) {
        std::fprintf(stderr, "init-def: cannot write %s: %s\n", host.c_str(), reason.c_str());
        return 1;
    }
    std::printf("%s\n", host.c_str());
    return 0;
}
}  // namespace

GLYPHED_TOOL_COMMAND(init_def, "init-def", "init-def [--drive L=DIR ...] FONT_DIR", run_init_def);
