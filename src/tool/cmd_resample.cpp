// glyphed-tool resample: the editor's picture reading and resampling (or
// the projective mapping) on the command line; the grid is written as a
// dot-matrix file.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "image/picture.h"
#include "tool/grid_outputs.h"
#include "tool/glyph_input.h"
#include "tool/picture_options.h"
#include "tool/streams.h"
#include "tool/tool.h"

namespace {

struct ResampleOptions {
    std::string input, output;
    PictureFrameOptions picture;
};

int run_resample(const ResampleOptions& o) {
    // The 65536 bytes sit in static storage, not on the stack. They start zeroed, and every call
    // shares them, so two runs at once would overwrite each other's picture.
    static uint8_t bitmap[65536];
    std::string reason;
    if (!read_scan_input(o.input, o.picture, bitmap, reason))
        return tool_fail("%s: %s", stream_label(o.input, false).c_str(), reason.c_str());
    const std::vector<uint8_t> bytes = matrix_bytes(bitmap);
    return write_tool_output(o.output, bytes.data(), bytes.size()) ? 0 : 1;
}

}  // namespace

GLYPHED_TOOL_COMMAND(
    resample, "resample", "Resample the framed part of a scan or photo into a dot-matrix file",
    "resample FILE [--corners X0,Y0,X1,Y1,X2,Y2,X3,Y3] [--threshold N|otsu] [--invert] "
    "[--perspective] -o OUT",
    [](CLI::App& cmd) -> ToolRun {
        // CLI11 keeps references to these fields and fills them in when the command line is
        // parsed, after this lambda has returned. The closure returned at the end holds its own
        // copy of the pointer, which keeps the fields alive through parsing and the run; options
        // held as a local here would leave those references dangling.
        auto o = std::make_shared<ResampleOptions>();
        cmd.add_option("FILE", o->input,
                       "The picture: PNG, JPEG, TIFF, PGM/PPM, PBM or BMP, told by its content "
                       "(-: standard input)")
            ->required()
            ->type_name("");
        add_picture_options(cmd, o->picture);
        cmd.add_option("-o", o->output, "The dot-matrix file to write (-: standard output)")
            ->required()
            ->type_name("OUT");
        return [o] { return run_resample(*o); };
    });
