#include "core/unstored_edits.h"

#include "core/contour_commands.h"
#include "input/mouse.h"
#include "model/model.h"

bool edits_to_save() {
    return (library.lib_modified == 1 && library.lib_count >= 1) || work_contour_unstored();
}

bool store_unstored_edits() {
    if (!work_contour_unstored()) return true;
    // As the "s" key runs it: the pointer hidden while it draws.
    mouse_hide();
    store_contour_command();
    mouse_show();
    // A good store remembers the stored contour; a refused one leaves it.
    return !work_contour_unstored();
}
