// The dot-matrix open path: the file is read into the glyph bitmap, then
// every outline is traced and fitted, as the library rebuild does. Work per
// input is bounded: at most MAX_OUTLINES outlines are traced (tracing
// outline n scans again from the first, so noise with thousands of pieces
// would otherwise cost seconds per input).
#include <cstring>

#include "core/model.h"
#include "fit/fit.h"
#include "fuzz/fuzz_support.h"
#include "image/matrix.h"
#include "trace/trace.h"

namespace {
fuzz::InputFile input;
constexpr int MAX_OUTLINES = 16;

void check_work_contour() {
    const int16_t len = contours.work_len;
    FUZZ_CHECK(len >= 0 && len % 3 == 0);
    // Drawing copies two points behind the last one: that must stay inside the room.
    FUZZ_CHECK(len <= MAX_CONTOUR_BYTES);
    for (int p = 0; p < len; p += 3) FUZZ_CHECK((contours.work_contour[p] & ~SEG_KIND_MASK & ~KIND_FIT_MARK) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_model();
    FILE* file = input.open(data, size);
    std::memset(glyph.glyph_bitmap, 7, sizeof glyph.glyph_bitmap);
    const MatrixRead r = read_matrix(file, glyph.glyph_bitmap);
    input.close();
    if (r != MatrixRead::Ok) {
        // A refused file leaves the bitmap untouched.
        for (uint8_t cell : glyph.glyph_bitmap) FUZZ_CHECK(cell == 7);
        return 0;
    }
    for (uint8_t cell : glyph.glyph_bitmap) FUZZ_CHECK(cell == 0 || cell == 1);

    for (int16_t n = 0; n < MAX_OUTLINES; ++n) {
        const int16_t len = trace_outline(n);
        FUZZ_CHECK(len == contours.work_len);
        if (len == 0) break;
        check_work_contour();
        for (uint8_t cell : glyph.glyph_bitmap) FUZZ_CHECK(cell == 0 || cell == CELL_INK || cell == CELL_TRACED);
        fit_contour();
        check_work_contour();
        // Fitting clears its marks on every point it leaves.
        for (int p = 0; p < contours.work_len; p += 3) FUZZ_CHECK((contours.work_contour[p] & KIND_FIT_MARK) == 0);
    }
    return 0;
}
