// Small helpers of the image tests: files from bytes, and scans opened on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "image/scan_file.h"

namespace image_test {

// An anonymous temporary file holding bytes, positioned at its start.
inline FILE* file_of(const std::vector<uint8_t>& bytes) {
    FILE* f = std::tmpfile();
    if (!f) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// A scan opened on bytes; closes its file when it goes.
struct OpenScan {
    FILE* file;
    ScanFile scan;
    ScanCheck check;
    explicit OpenScan(const std::vector<uint8_t>& bytes) : file(file_of(bytes)) {
        check = file ? read_scan_header(file, scan) : ScanCheck::NoHeader;
    }
    ~OpenScan() {
        if (file) std::fclose(file);
    }
    OpenScan(const OpenScan&) = delete;
    OpenScan& operator=(const OpenScan&) = delete;
};

}  // namespace image_test
