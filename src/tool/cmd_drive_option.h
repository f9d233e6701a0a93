// The --drive L=DIR option of the commands that reach DOS names, as the
// launcher has it: drive letter L maps to host folder DIR.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"

// At argv[i]: 0 when it is not --drive, 2 when it mapped a drive, -1 (after
// a message) when it is malformed.
inline int parse_drive_option(int argc, char** argv, int i) {
    if (std::strcmp(argv[i], "--drive") != 0) return 0;
    const char* mapping = i + 1 < argc ? argv[i + 1] : "";
    if (!std::isalpha((unsigned char)mapping[0]) || mapping[1] != '=' || !mapping[2]) {
        std::fprintf(stderr, "--drive wants L=DIR, not '%s'\n", mapping);
        return -1;
    }
    files_map_drive(char(std::tolower((unsigned char)mapping[0])), mapping + 2);
    return 2;
}
