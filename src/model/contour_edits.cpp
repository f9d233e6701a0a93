/*
 * Edits the work contour in place as three-byte records of kind, x and y, each point named by the
 * byte offset of its record. Insertion, deletion and the one-point start set cur_point, cur_x and
 * cur_y together. The other edits leave cur_x and cur_y as they were, so a caller needing them to
 * match the record calls take_active_point_position afterwards.
 */
#include "model/contour_edits.h"

#include <cstring>
#include <utility>

#include "model/model.h"
#include "model/work_room.h"

namespace {

uint8_t* point_at(int16_t p) { return contours.work_contour + p; }

// The segments a point's move or new neighbour changes: two on either side.
ContourStretch around(int16_t p, int16_t reach) {
    // Not wrapped here: p = 0 with reach 9 gives -9 to 9.
    return ContourStretch{int16_t(p - reach), int16_t(p + reach)};
}

}  // namespace

ContourStretch insert_point_after(int16_t p, uint8_t x, uint8_t y) {
    if (contours.work_len + 3 > work_contour_capacity()) grow_work_contour();
    // Open a gap behind the point; the new point starts as its copy.
    uint8_t* wc = contours.work_contour;
    // With 12 bytes and p = 3, the 6 bytes at offset 6 move to 9; the ranges can overlap, hence
    // memmove.
    std::memmove(wc + p + 6, wc + p + 3, size_t(contours.work_len - (p + 3)));
    std::memcpy(wc + p + 3, wc + p, 3);
    contours.cur_point = int16_t(p + 3);
    contours.work_len = int16_t(contours.work_len + 3);

    uint8_t* pt = point_at(contours.cur_point);
    if (pt[0] != SEG_SMOOTH_BOTH) pt[0] = SEG_LINE;
    pt[1] = x;
    pt[2] = y;
    contours.cur_x = x;
    contours.cur_y = y;
    return around(contours.cur_point, 9);
}

ContourStretch delete_point_at(int16_t p) {
    if (contours.work_len > 3) {
        uint8_t* wc = contours.work_contour;
        std::memmove(wc + p, wc + p + 3, size_t(contours.work_len - (p + 3)));
        contours.work_len = int16_t(contours.work_len - 3);
    }
    // Uses the shortened length: removing offset 0 of 12 bytes leaves 9, and (0 + 9 - 3) % 9 = 6,
    // the last point.
    contours.cur_point = int16_t((p + contours.work_len - 3) % contours.work_len);
    take_active_point_position();
    return around(contours.cur_point, 9);
}

ContourStretch set_point_kind(int16_t p, uint8_t kind) {
    point_at(p)[0] = kind;
    return around(p, 6);
}

ContourStretch move_point_to(int16_t p, uint8_t x, uint8_t y) {
    uint8_t* pt = point_at(p);
    pt[1] = x;
    pt[2] = y;
    return around(p, 9);
}

void take_active_point_position() {
    const uint8_t* pt = point_at(contours.cur_point);
    contours.cur_x = pt[1];
    contours.cur_y = pt[2];
}

// A second call restores both contours, but not a cur_point that was pulled back to the last
// point.
void swap_work_and_undo() {
    std::swap(contours.work_len, contours.undo_len);
    std::swap(contours.work_contour, contours.undo_contour);
    // An undone insertion behind the last point leaves the active point one
    // past the end.
    if (contours.cur_point >= contours.work_len)
        contours.cur_point = contours.work_len > 0 ? int16_t(contours.work_len - 3) : 0;
}

void copy_slot_into_work(int16_t n) {
    const uint8_t* slot = library_slot(n);
    // The slot's first byte counts points, so 20 points take 60 bytes.
    contours.work_len = int16_t(3 * slot[0]);
    std::memcpy(contours.work_contour, slot + 1, size_t(contours.work_len));
}

void clear_work_contour() {
    contours.work_len = 0;
    std::memset(contours.work_contour, 0, CONTOUR_ROOM);
}

void start_one_point_contour(uint8_t x, uint8_t y) {
    clear_work_contour();
    uint8_t* first = contours.work_contour;
    first[0] = SEG_LINE;
    first[1] = x;
    first[2] = y;
    contours.cur_point = 0;
    contours.cur_x = x;
    contours.cur_y = y;
    contours.work_len = 3;
}
