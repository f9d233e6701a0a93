#include "core/unstored_edits.h"

#include "core/command_codes.h"
#include "core/commands.h"
#include "model/model.h"

bool edits_to_save() {
    return (library.lib_modified == 1 && library.lib_count >= 1) || work_contour_unstored();
}

bool store_unstored_edits() {
    if (!work_contour_unstored()) return true;
    run_command(CMD_STORE_CONTOUR);
    // A good store remembers the stored contour; a refused one leaves it.
    return !work_contour_unstored();
}
