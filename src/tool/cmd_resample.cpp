// glyphed-tool resample: the editor's BMP reading and resampling on the
// command line; the grid is written as a dot-matrix file.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "image/resample.h"
#include "image/scan_file.h"
#include "tool/options.h"
#include "tool/tool.h"

namespace {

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

struct ResampleOptions {
    std::string input, output;
    Frame frame{};
};

int run_resample(const ResampleOptions& o) {
    const char* input = o.input.c_str();
    const char* output = o.output.c_str();
    FILE* file = std::fopen(input, "rb");
    if (!file) return tool_fail("%s: %s", input, std::strerror(errno));
    ScanFile scan;
    const ScanCheck check = read_scan_header(file, scan);
    if (check != ScanCheck::Ok) {
        std::fclose(file);
        return tool_fail("%s: %s", input, describe_scan_check(check));
    }
    static uint8_t bitmap[65536];
    const FrameCheck frame_check = resample_scan(scan, o.frame, bitmap);
    std::fclose(file);
    if (frame_check != FrameCheck::Ok)
        return tool_fail("%s: %s", input, describe_frame_check(frame_check));

    const std::vector<uint8_t> bytes = matrix_bytes(bitmap);
    FILE* out = std::fopen(output, "wb");
    if (!out) return tool_fail("%s: %s", output, std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::remove(output);
        return tool_fail("%s: write failed", output);
    }
    return 0;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    resample, "resample", "Resample the framed part of a BMP scan into a dot-matrix file",
    "resample FILE.bmp --corners X0,Y0,X1,Y1,X2,Y2,X3,Y3 -o OUT", [](CLI::App& cmd) -> ToolRun {
        auto o = std::make_shared<ResampleOptions>();
        cmd.add_option("FILE.bmp", o->input, "The scan (a BMP file)")->required()->type_name("");
        add_corners_option(cmd, o->frame)->required();
        cmd.add_option("-o", o->output, "The dot-matrix file to write")
            ->required()
            ->type_name("OUT");
        return [o] { return run_resample(*o); };
    });
