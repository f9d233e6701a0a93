/*
 * Swaps the fixed contour buffers for larger heap ones when a long contour needs them, and tells
 * which kind is in use by comparing pointers.
 */
#include "model/work_room.h"

#include <cstring>
#include <vector>

#include "model/model.h"

namespace {

// The grown buffers, the lead-in's room on both sides of the contour.
constexpr size_t GROWN_BUFFER_SIZE =
    size_t(CONTOUR_LEAD_IN + GROWN_CONTOUR_BYTES + CONTOUR_LEAD_IN);
// One set for the whole process, although contours is per thread, so only one thread may use grown
// buffers.
std::vector<uint8_t> grown[3];

bool in_grown(const uint8_t* p) {
    for (const std::vector<uint8_t>& b : grown)
        if (!b.empty() && p == b.data() + CONTOUR_LEAD_IN) return true;
    return false;
}

uint8_t* moved(uint8_t* from, int16_t len, std::vector<uint8_t>& to) {
    uint8_t* c = to.data() + CONTOUR_LEAD_IN;
    if (len > 0) std::memmove(c, from, size_t(len));
    return c;
}

}  // namespace

void grow_work_contour() {
    if (in_grown(contours.work_contour) && in_grown(contours.undo_contour)) {
        return;
    }
    // Fresh buffers first, so a contour already in an old one moves intact.
    std::vector<uint8_t> fresh[3];
    for (std::vector<uint8_t>& b : fresh) b.assign(GROWN_BUFFER_SIZE, 0);
    // Work and undo move with their own lengths; scratch passes 0, so its contents are not carried
    // over.
    contours.work_contour = moved(contours.work_contour, contours.work_len, fresh[0]);
    contours.undo_contour = moved(contours.undo_contour, contours.undo_len, fresh[1]);
    contours.scratch_contour = moved(contours.scratch_contour, 0, fresh[2]);
    // Swapping vectors keeps their storage in place, so the pointers set above stay valid. The old
    // buffers are freed on return, when nothing here points at them any more.
    for (int i = 0; i < 3; ++i) grown[i].swap(fresh[i]);
}

int work_contour_capacity() {
    return in_grown(contours.work_contour) ? GROWN_CONTOUR_BYTES : MAX_CONTOUR_BYTES;
}

int active_contour_room() {
    return library.contour_source == SRC_TRACED ? GROWN_CONTOUR_BYTES : MAX_CONTOUR_BYTES;
}
