#include "core/unstored_edits.h"

#include <cstring>

#include "core/commands.h"
#include "core/model.h"

void remember_work_contour() {
    const int16_t len = contours.work_len > 0 ? contours.work_len : 0;
    std::memcpy(loaded_contour.bytes, contours.work_contour, size_t(len));
    loaded_contour.len = len;
}

bool work_contour_unstored() {
    if (contours.work_len <= 0) return false;
    return contours.work_len != loaded_contour.len ||
           std::memcmp(loaded_contour.bytes, contours.work_contour, size_t(contours.work_len)) != 0;
}

bool edits_to_save() {
    return (library.lib_modified == 1 && library.lib_count >= 1) || work_contour_unstored();
}

bool store_unstored_edits() {
    if (!work_contour_unstored()) return true;
    run_command(CMD_STORE_CONTOUR);
    // A good store remembers the stored contour; a refused one leaves it.
    return !work_contour_unstored();
}
