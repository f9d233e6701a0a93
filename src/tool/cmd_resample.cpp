// glyphed-tool resample: the editor's BMP reading and resampling on the
// command line; the grid is written as a dot-matrix file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/resample.h"
#include "platform/atomic_file.h"
#include "platform/checked_open.h"
#include "image/scan_file.h"
#include "tool/corners_option.h"
#include "tool/tool.h"

namespace {

constexpr const char* USAGE =
    "usage: glyphed-tool resample FILE.bmp --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3 -o OUT\n";

// The dot-matrix form: 4 zero header bytes, then record y = grid row y, the
// most significant bit of byte j being x = 8 * j.
std::vector<uint8_t> matrix_bytes(const uint8_t* bitmap) {
    std::vector<uint8_t> out(4 + 256 * 32, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (bitmap[x * 256 + y] & 1)
                out[size_t(4 + y * 32 + x / 8)] |= uint8_t(0x80 >> (x % 8));
    return out;
}

int run_resample(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    const char* corners = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--corners") && i + 1 < argc)
            corners = argv[++i];
        else if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            output = argv[++i];
        else if (!input && argv[i][0] != '-')
            input = argv[i];
        else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    Frame frame{};
    if (!input || !output || !corners) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    if (!parse_corners(corners, frame)) {
        std::fprintf(stderr, "resample: '%s' is not eight comma-separated 16-bit numbers\n",
                     corners);
        return 2;
    }

    std::string reason;
    FILE* file = open_checked(input, ANY_SIZE, reason);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", input, reason.c_str());
        return 1;
    }
    ScanFile scan;
    const ScanCheck check = read_scan_header(file, scan);
    if (check != ScanCheck::Ok) {
        std::fclose(file);
        std::fprintf(stderr, "%s: %s\n", input, describe_scan_check(check));
        return 1;
    }
    static uint8_t bitmap[65536];
    const FrameCheck frame_check = resample_scan(scan, frame, bitmap);
    std::fclose(file);
    if (frame_check != FrameCheck::Ok) {
        std::fprintf(stderr, "%s: %s\n", input, describe_frame_check(frame_check));
        return 1;
    }

    const std::vector<uint8_t> bytes = matrix_bytes(bitmap);
    // All-or-nothing: a failed write leaves the old output file.
    if (!write_own_file(output, bytes, reason)) {
        std::fprintf(stderr, "%s: write failed: %s\n", output, reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(resample, "resample",
                     "resample FILE.bmp --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3 -o OUT", run_resample);
