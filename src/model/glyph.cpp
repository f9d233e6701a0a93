/*
 * Keeps the glyph's contour list and the work contour in step: the active contour is edited as a
 * flat run of 3-byte points and copied back into whole_glyph before another takes its place.
 * traced_index counts from 1, with 0 for none, and traced_count is set again after each change of
 * the list here. load_glyph_contour overwrites the work contour without keeping it, so edits must
 * go back through keep_work_contour_in_glyph first.
 */
#include "model/glyph.h"

#include <cstring>
#include <utility>

#include "model/contour_edits.h"
#include "model/work_room.h"

namespace {

// Whether contour n exists and the work contour can hold it.
bool loadable(int16_t n) {
    return n >= 1 && n <= int(whole_glyph.contours.size()) &&
           whole_glyph.contours[size_t(n - 1)].size() * 3 <= size_t(GROWN_CONTOUR_BYTES);
}

}  // namespace

void set_glyph_contours(std::vector<GlyphContour> outlines) {
    if (outlines.size() > size_t(GLYPH_MAX_CONTOURS)) outlines.resize(GLYPH_MAX_CONTOURS);
    whole_glyph.contours = std::move(outlines);
    library.traced_count = int16_t(whole_glyph.contours.size());
    // Only the index moves; the work contour still holds its former points until contour 1 is
    // loaded.
    library.traced_index = whole_glyph.contours.empty() ? 0 : 1;
}

bool editing_glyph_contour() {
    return library.contour_source == SRC_TRACED && library.traced_index >= 1 &&
           library.traced_index <= int(whole_glyph.contours.size());
}

void keep_work_contour_in_glyph() {
    if (!editing_glyph_contour() || contours.work_len <= 0) return;
    const auto* p = reinterpret_cast<const control_point*>(contours.work_contour);
    GlyphContour& c = whole_glyph.contours[size_t(library.traced_index - 1)];
    // work_len counts bytes, so 24 bytes become 8 points.
    c.assign(p, p + contours.work_len / 3);
}

bool load_glyph_contour(int16_t n) {
    if (!loadable(n)) return false;
    const GlyphContour& c = whole_glyph.contours[size_t(n - 1)];
    // Growing changes the work_contour pointer, so it comes before the copy.
    if (c.size() * 3 > size_t(work_contour_capacity())) grow_work_contour();
    std::memcpy(contours.work_contour, c.data(), c.size() * 3);
    contours.work_len = int16_t(c.size() * 3);
    contours.cur_point = 0;
    library.traced_index = n;
    remember_work_contour();
    return true;
}

bool add_glyph_contour(uint8_t x, uint8_t y) {
    if (whole_glyph.contours.size() >= size_t(GLYPH_MAX_CONTOURS)) return false;
    // This must run while traced_index still names the edited contour and before the work contour
    // is overwritten.
    keep_work_contour_in_glyph();
    // The 1-based active index is also the 0-based position behind it: with contour 2 active, the
    // new one goes in at 2 and becomes contour 3.
    const size_t at =
        editing_glyph_contour() ? size_t(library.traced_index) : whole_glyph.contours.size();
    whole_glyph.contours.insert(whole_glyph.contours.begin() + long(at),
                                GlyphContour{{SEG_LINE, x, y}});
    library.traced_count = int16_t(whole_glyph.contours.size());
    library.contour_source = SRC_TRACED;
    library.traced_index = int16_t(at + 1);
    start_one_point_contour(x, y);
    remember_work_contour();
    return true;
}

bool delete_glyph_contour() {
    if (!editing_glyph_contour()) return false;
    const int16_t n = library.traced_index;
    whole_glyph.contours.erase(whole_glyph.contours.begin() + (n - 1));
    library.traced_count = int16_t(whole_glyph.contours.size());
    if (whole_glyph.contours.empty()) {
        library.traced_index = 0;
        clear_work_contour();
        contours.cur_point = 0;
        remember_work_contour();
        return true;
    }
    // traced_count is already lowered here, so deleting contour 1 of 4 shows contour 3, the new
    // last one.
    const int16_t shown = n > 1 ? int16_t(n - 1) : library.traced_count;
    // A contour too long for the work contour still becomes active, but with an empty work
    // contour, which keep_work_contour_in_glyph does not copy over it.
    if (!load_glyph_contour(shown)) {
        library.traced_index = shown;
        clear_work_contour();
        contours.cur_point = 0;
        remember_work_contour();
    }
    return true;
}
