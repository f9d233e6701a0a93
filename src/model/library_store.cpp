// Writing and removing library slots.
#include "model/library_store.h"

#include <cstring>

#include "model/model.h"

int16_t store_contour() {
    const int16_t n = library.lib_index;
    // 80 points take 240 bytes, which with the count byte fill the 241-byte slot; 243 bytes make
    // 81 points and are refused.
    if (contours.work_len / 3 > SLOT_POINTS) return STORE_TOO_LONG;
    if (n > STORE_SLOT_LIMIT) return STORE_FULL;
    if (n < 1) return STORE_NO_SLOT;
    if (contours.work_len <= 0) return STORE_EMPTY;

    uint8_t* slot = library_slot(n);
    slot[0] = static_cast<uint8_t>(contours.work_len / 3);
    // Clears what a longer contour stored here earlier would leave behind the new points.
    std::memset(slot + 1, 0, SLOT_SIZE - 1);
    std::memcpy(slot + 1, contours.work_contour, contours.work_len);
    library.lib_modified = 1;
    remember_work_contour();
    return STORE_OK;
}

int16_t remove_library_slot() {
    const int16_t n = library.lib_index;
    // Slot 8 passes too: the move then covers 0 bytes and only the clearing acts. For n = 3 it
    // shifts 5 * 241 = 1205 bytes; lib_count and lib_index stay unchanged.
    if (n < 1 || n > LIBRARY_SLOTS) return 0;
    // Slots n + 1 .. 8 move down by one; slot 8 is left empty.
    std::memmove(library_slot(n), library_slot(n + 1), (LIBRARY_SLOTS - n) * SLOT_SIZE);
    std::memset(library_slot(LIBRARY_SLOTS), 0, SLOT_SIZE);
    library.lib_modified = 1;
    return 1;
}
