// The dot-matrix open path: the file is read into the glyph bitmap, then
// every outline is traced by one continuing scan and fitted, as the library
// rebuild does. The first outlines are traced again one by one with
// trace_outline, which must give the same contours and the same marks.
// Work per input is bounded: at most MAX_OUTLINES outlines are fitted
// (fitting noise with thousands of pieces would cost seconds per input).
#include <cstring>
#include <vector>

#include "fit/fit.h"
#include "fuzz/fuzz_support.h"
#include "image/matrix_reader.h"
#include "model/model.h"
#include "trace/trace.h"

namespace {
fuzz::InputFile input;
OutlineScan scan;
constexpr int MAX_OUTLINES = 24;
constexpr int COMPARED_OUTLINES = 3;

void check_work_contour() {
    const int16_t len = contours.work_len;
    FUZZ_CHECK(len >= 0 && len % 3 == 0);
    // Drawing copies two points behind the last one: that must stay inside the room.
    FUZZ_CHECK(len <= MAX_CONTOUR_BYTES);
    for (int p = 0; p < len; p += 3)
        FUZZ_CHECK((contours.work_contour[p] & ~SEG_KIND_MASK & ~KIND_FIT_MARK) == 0);
}

void check_cells() {
    for (uint8_t cell : glyph.glyph_bitmap)
        FUZZ_CHECK(cell == 0 || cell == CELL_INK || cell == CELL_TRACED);
}

struct Traced {
    std::vector<uint8_t> points;
    std::vector<uint8_t> bitmap;
};
std::vector<Traced> traced;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_model();
    FILE* file = input.open(data, size);
    static uint8_t untouched[GLYPH_CELLS];
    std::memset(untouched, 7, sizeof untouched);
    std::memcpy(glyph.glyph_bitmap, untouched, sizeof untouched);
    const MatrixRead r = read_matrix(file, glyph.glyph_bitmap);
    input.close();
    if (r != MatrixRead::Ok) {
        // A refused file leaves the bitmap untouched.
        FUZZ_CHECK(std::memcmp(glyph.glyph_bitmap, untouched, GLYPH_CELLS) == 0);
        return 0;
    }
    FUZZ_CHECK(fuzz::only_zero_or_one(glyph.glyph_bitmap, GLYPH_CELLS));

    traced.clear();
    scan.begin();
    for (int n = 0; n < MAX_OUTLINES; ++n) {
        const int16_t len = scan.next();
        FUZZ_CHECK(len == contours.work_len);
        if (len == 0) break;
        check_work_contour();
        if (n < COMPARED_OUTLINES) {
            check_cells();
            const uint8_t* c = contours.work_contour;
            traced.push_back(
                {std::vector<uint8_t>(c, c + len),
                 std::vector<uint8_t>(glyph.glyph_bitmap, glyph.glyph_bitmap + GLYPH_CELLS)});
        }
        fit_contour(contours);
        check_work_contour();
        // Fitting clears its marks on every point it leaves.
        for (int p = 0; p < contours.work_len; p += 3)
            FUZZ_CHECK((contours.work_contour[p] & KIND_FIT_MARK) == 0);
    }

    for (size_t n = 0; n < traced.size(); ++n) {
        const int16_t len = trace_outline(int16_t(n));
        FUZZ_CHECK(size_t(len) == traced[n].points.size());
        FUZZ_CHECK(std::memcmp(contours.work_contour, traced[n].points.data(), size_t(len)) == 0);
        FUZZ_CHECK(std::memcmp(glyph.glyph_bitmap, traced[n].bitmap.data(), GLYPH_CELLS) == 0);
    }
    return 0;
}
