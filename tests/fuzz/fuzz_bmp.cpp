// The scan path of the open-image command: the BMP header is read and
// checked, the browse window's rows are read around the first corner, and
// the frame is resampled onto the grid.
//
// Input: 16 bytes of frame corners (x0 y0 x1 y1 x2 y2 x3 y3, 16-bit little
// endian: top-left, bottom-left, bottom-right, top-right), then the BMP file.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "image/resample.h"
#include "image/scan_file.h"
#include "model/model.h"

namespace {
fuzz::InputFile input;
constexpr size_t FRAME_BYTES = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < FRAME_BYTES) return 0;
    reset_model();
    Frame frame;
    for (int k = 0; k < 4; ++k) {
        frame.x[k] = fuzz::get_i16(data + 4 * k);
        frame.y[k] = fuzz::get_i16(data + 4 * k + 2);
    }
    FILE* file = input.open(data + FRAME_BYTES, size - FRAME_BYTES);
    ScanFile scan;
    const ScanCheck check = read_scan_header(file, scan);
    FUZZ_CHECK(describe_scan_check(check) != nullptr);
    if (check != ScanCheck::Ok) {
        input.close();
        return 0;
    }
    FUZZ_CHECK(scan.width > 0 && scan.image_height > 0);
    FUZZ_CHECK(scan.row_bits >= scan.width && scan.row_bits % 32 == 0);
    FUZZ_CHECK(row_bytes(scan) <= ROW_BUFFER_SIZE);

    // The browse window: the rows from the top-left corner's row downwards,
    // clamped into the picture as the crosshair is.
    int top = frame.y[0] < 0                    ? 0
              : frame.y[0] >= scan.image_height ? scan.image_height - 1
                                                : frame.y[0];
    int last = top + 479 < scan.image_height - 1 ? top + 479 : scan.image_height - 1;
    if (seek_image_row(scan, last))
        for (int y = last; y >= top && y > last - 8; --y) read_next_row(scan);

    static uint8_t untouched[GLYPH_CELLS];
    std::memset(untouched, 7, sizeof untouched);
    std::memcpy(glyph.glyph_bitmap, untouched, sizeof untouched);
    const FrameCheck fc = resample_scan(scan, frame, glyph.glyph_bitmap);
    FUZZ_CHECK(describe_frame_check(fc) != nullptr);
    if (fc == FrameCheck::Ok) {
        FUZZ_CHECK(fuzz::only_zero_or_one(glyph.glyph_bitmap, GLYPH_CELLS));
    } else {
        // A refused frame leaves the bitmap as it was.
        FUZZ_CHECK(std::memcmp(glyph.glyph_bitmap, untouched, GLYPH_CELLS) == 0);
    }
    input.close();
    return 0;
}
