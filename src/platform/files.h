// DOS-style file names: "c:\dir\name.ext". A drive letter maps to a host
// folder (C: is the current folder unless mapped otherwise), backslash is the
// separator, existing names match case-insensitively, a name without a drive
// is on the current drive C: ("\x" from its root, "x" from its current
// folder, which is its root). A name that leaves its drive's folder through
// ".." or through a symbolic link that leads outside it is refused as not
// found.
#pragma once

#include <cstdio>
#include <string>

void files_map_drive(char letter, const std::string& host_dir);
void files_reset_drives();
// Host path of a DOS name, or false when it cannot be mapped.
bool dos_to_host_path(const char* dos_name, std::string& host_path);
// fopen on the mapped name; nullptr (errno ENOENT) when it cannot be mapped.
FILE* dos_fopen(const char* dos_name, const char* mode);
