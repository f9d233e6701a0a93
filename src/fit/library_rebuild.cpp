#include "fit/library_rebuild.h"

#include "fit/fit.h"
#include "model/contour_edits.h"
#include "model/library_store.h"
#include "model/model.h"
#include "trace/trace.h"

void rebuild_library(bool fit, void (*each_outline)()) {
    library.traced_index = 0;
    library.lib_index = 1;
    // One scan yields outline 0, 1, ... with the marks trace_outline(n)
    // would leave, so each is fitted and stored as it comes.
    OutlineScan scan;
    scan.begin();
    scan.next();
    while (contours.work_len != 0) {
        if (fit) fit_contour(contours);
        // An outline too long for a slot is skipped and the next one takes
        // the slot; after seven every store is refused but tracing goes on.
        if (store_contour() == STORE_OK) ++library.lib_index;
        if (each_outline) each_outline();
        ++library.traced_index;
        scan.next();
    }
}

void finish_rebuild() {
    library.traced_count = library.traced_index;
    library.lib_count = int16_t(library.lib_index - 1);
    library.contour_source = SRC_LIBRARY;
    library.traced_index = 1;
    if (library.lib_count >= 1) {
        library.lib_index = 1;
        copy_slot_into_work(1);
    } else {
        // Nothing was stored: slot 1 holds only bytes of earlier use, so the
        // work contour and the library are empty.
        library.lib_index = 0;
        clear_work_contour();
    }
    // Slot 1 is what the work contour was loaded from: not an unstored edit.
    remember_work_contour();
}
