/*
 * Tests the editor's shared state and reports the first fault found as text. At a wait for input
 * the contour lengths are tested first, because the checks of the active point and the point kinds
 * rely on them; the library, saved screens and pointer hides follow. At the exit the saved screens
 * and the pointer counter are tested again, now without any allowance for nesting.
 */
#include "core/invariants.h"

#include "model/model.h"
#include "model/work_room.h"
#include "platform/farmem.h"
#include "platform/mouse_driver.h"

namespace {

// Drawing copies two points behind the last one, so a contour may fill the
// room only up to that copy: what work_contour_capacity() gives.
std::string length_fault(const char* name, int16_t len) {
    // Three bytes make a point, so 12 can be a length and 13 cannot; 0 passes as an empty contour.
    if (len < 0 || len % 3 != 0 || len > work_contour_capacity())
        return std::string(name) + " " + std::to_string(len) +
               " is no contour length within the buffer room";
    return "";
}

}  // namespace

std::string check_wait_invariants(long saved_before) {
    const ContourStore& c = contours;
    if (auto f = length_fault("work_len", c.work_len); !f.empty()) return f;
    if (auto f = length_fault("undo_len", c.undo_len); !f.empty()) return f;
    // cur_point is the byte offset of a point's start: with work_len 12 it may be 0, 3, 6 or 9. An
    // empty contour puts no demand on it.
    if (c.work_len > 0 && (c.cur_point < 0 || c.cur_point >= c.work_len || c.cur_point % 3 != 0))
        return "cur_point " + std::to_string(c.cur_point) + " outside the work contour of " +
               std::to_string(c.work_len) + " bytes";
    for (int p = 0; p < c.work_len; p += 3)
        if (c.work_contour[p] & ~SEG_KIND_MASK)
            return "work point at " + std::to_string(p) + " has kind byte " +
                   std::to_string(c.work_contour[p]);

    const StrokeLibrary& l = library;
    // The count is tested before the loop so that no slot beyond LIBRARY_SLOTS is read. Slots
    // count from 1, and a slot's first byte is its number of points.
    if (l.lib_count < 0 || l.lib_count > LIBRARY_SLOTS)
        return "lib_count " + std::to_string(l.lib_count);
    for (int n = 1; n <= l.lib_count; ++n)
        if (library_slot(n)[0] > SLOT_POINTS)
            return "slot " + std::to_string(n) + " holds " + std::to_string(library_slot(n)[0]) +
                   " points";

    // The difference leaves the editor's own blocks: 5 now and 2 before give 3, which passes. A
    // negative result means more were given back than taken.
    const long saved = far_blocks_outstanding() - saved_before;
    if (saved < 0 || saved > MAX_NESTED_SAVED_SCREENS)
        return std::to_string(saved) + " saved screens outstanding at a wait for input";
    const int hides = mouse_hide_counter();
    if (hides < 0 || hides > MAX_NESTED_POINTER_HIDES)
        return "pointer hide counter " + std::to_string(hides) + " at a wait for input";
    return "";
}

std::string check_exit_invariants(long saved_before) {
    if (const long saved = far_blocks_outstanding() - saved_before; saved != 0)
        return std::to_string(saved) + " saved screens never given back";
    // The counter matters just when a mouse is present.
    if (interaction.mouse_present && mouse_hide_counter() != 0)
        return "pointer hide counter " + std::to_string(mouse_hide_counter()) +
               " after the main loop";
    return "";
}
