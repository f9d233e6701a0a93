// Opening a dot-matrix file from the file menu.
#include <cstring>
#include <string>

#include "core/model.h"
#include "image/matrix.h"
#include "platform/checked_open.h"
#include "platform/files.h"
#include "ui/dialog.h"

int16_t open_matrix_file() {
    static char name[80];
    std::memset(name, 0, sizeof name);
    if (!ask_text("请输入你的文件名:", name, 23, 17, 18, 70)) return 0;
    FILE* file;
    // The name is used exactly as typed.
    std::string reason;
    // A FIFO, device or folder is refused like a missing file; only the
    // records are read, so any size will do.
    while (!(file = dos_open_checked(name, ANY_SIZE, reason)))
        if (!ask_text("你的文件不存在!/请重新输入/或按Esc放弃", name, 23, 16, 18, 70)) return 0;

    // read_matrix fills the bitmap only when all 256 records were read.
    if (read_matrix(file, glyph.glyph_bitmap) != MatrixRead::Ok) {
        std::fclose(file);
        message_box("文件模式错! ", 27, 17, 7, 1, 0);
        return 0;
    }
    draw_background(1, 256, 256);
    std::fclose(file);
    return 1;
}
