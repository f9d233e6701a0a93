// Opening a dot-matrix file from the file menu.
#include <cstring>
#include <string>

#include "core/commands/matrix_open.h"
#include "render/background.h"
#include "image/matrix_reader.h"
#include "image/picture.h"
#include "model/model.h"
#include "platform/checked_open.h"
#include "platform/files.h"
#include "texts/texts.h"
#include "ui/dialog.h"

int16_t open_matrix_file() {
    static char name[80];
    std::memset(name, 0, sizeof name);
    // The start-up file, else the name asked for.
    FILE* file = take_startup_file();
    if (!file) {
        if (!ask_text(texts::ASK_FILE_NAME, name, 23, 17, 18, 70)) return 0;
        // The name is used exactly as typed.
        // A FIFO, device or folder is refused like a missing file; only the
        // records are read, so any size will do.
        std::string reason;
        while (!(file = dos_open_checked(name, ANY_SIZE, reason)))
            if (!ask_text(texts::MATRIX_FILE_MISSING, name, 23, 16, 18, 70)) return 0;
    }

    // read_matrix fills the bitmap only when all 256 records were read.
    if (read_matrix(file, glyph.glyph_bitmap) != MatrixRead::Ok) {
        std::fclose(file);
        info_box(texts::BAD_FILE);
        return 0;
    }
    draw_background(1, 256, 256);
    std::fclose(file);
    return 1;
}
