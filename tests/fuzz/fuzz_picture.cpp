// The picture reader over every format: the kind is told by the first
// bytes, the decoders read or refuse the file, and a read picture reaches
// the scan reader as a sound 1-bit BMP under 1000 pixels a side, which is
// then resampled whole.
//
// Input: one option byte (bit 0: invert; bit 1: a fixed threshold, the next
// byte), then the file.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "image/picture.h"
#include "image/resample.h"
#include "image/scan_file.h"

namespace {
fuzz::InputFile input;
uint8_t cells[65536];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    PictureOptions options;
    options.invert = data[0] & 1;
    if (data[0] & 2) options.threshold = data[1];
    FILE* file = input.open(data + 2, size - 2);
    SourcePicture source;
    std::string error;
    if (!open_source_picture(file, options, source, error)) {
        // One line, never empty.
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        input.close();
        return 0;
    }
    ScanFile scan;
    const ScanCheck check = read_scan_header(source.file, scan);
    if (source.format != PictureFormat::OneBitBmp) {
        // A converted picture is always one the scan reader takes, reduced
        // below 1000 pixels a side.
        FUZZ_CHECK(check == ScanCheck::Ok);
        FUZZ_CHECK(scan.width < PICTURE_REDUCED_LIMIT && scan.image_height < PICTURE_REDUCED_LIMIT);
        FUZZ_CHECK(source.reduce >= 1);
        Frame whole{};
        whole.x[2] = whole.x[3] = scan.width;
        whole.y[1] = whole.y[2] = scan.image_height;
        const FrameCheck fc = resample_scan(scan, whole, cells);
        if (fc == FrameCheck::Ok) FUZZ_CHECK(fuzz::only_zero_or_one(cells, sizeof cells));
    }
    source.close();
    input.close();
    return 0;
}
