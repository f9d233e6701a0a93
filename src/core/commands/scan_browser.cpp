// The browse window over a scan: name prompt, the window at full resolution
// with the crosshair, the status texts and corner prompts, the browse keys
// and the resampling at 'g'.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/commands/scan_browser.h"
#include "image/perspective.h"
#include "image/picture.h"
#include "input/browse_input.h"
#include "model/model.h"
#include "platform/checked_open.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "texts/texts.h"
#include "ui/dialog.h"
#include "ui/panel.h"
#include "ui/text.h"

ScanFile current_scan;
int16_t view_x = 0, view_y = 0;

namespace {

constexpr int NAME_BUFFER_SIZE = 80;
constexpr int16_t NAME_MAX_LEN = 70;

// Asks for the scan's name and opens it: a name that does not open is tried
// once more with ".bmp" unless it already ends in a dot and three
// characters; then the error prompt repeats. nullptr: Esc.
FILE* ask_and_open(char* name) {
    if (!ask_text(texts::ASK_FILE_NAME, name, 23, 17, 18, NAME_MAX_LEN)) return nullptr;
    for (;;) {
        // A FIFO, device or folder is refused like a missing file.
        std::string reason;
        if (FILE* f = dos_open_checked(name, ANY_SIZE, reason)) return f;
        const size_t len = std::strlen(name);
        if (len >= 4 && name[len - 4] == '.') {
            if (!ask_text(texts::SCAN_FILE_MISSING, name, 23, 16, 18, NAME_MAX_LEN)) return nullptr;
        } else {
            std::strcat(name, ".bmp");
        }
    }
}

void invert_pixel(int x, int y) {
    gfx::set_colour(gfx::get_pixel(x, y) ^ 2);
    gfx::set_pixel(x, y);
}

// Moves the window so that the crosshair is inside it, and redraws it.
void follow_crosshair(int16_t x, int16_t y) {
    const bool out_x = x < view_x || x > view_x + 500;
    const bool out_y = y < view_y || y > view_y + 400;
    if (!out_x && !out_y) return;
    if (out_x) view_x = int16_t(x - 256);
    if (out_y) view_y = int16_t(y - 220);
    view_x = int16_t(view_x / 8 * 8);
    view_x = std::max<int16_t>(view_x, 0);
    view_y = std::max<int16_t>(view_y, 0);
    show_image_window(int16_t(view_x / 8), view_y);
}

void show_status(const BrowseState& s) {
    char text[4][32];
    const int k = s.corner_index;
    std::snprintf(text[0], sizeof text[0], " x=%4d   ", s.x);
    std::snprintf(text[1], sizeof text[1], " y=%4d   ", s.y);
    std::snprintf(text[2], sizeof text[2], " px%d=%4d", k + 1, scan_corners.corner_x[k]);
    std::snprintf(text[3], sizeof text[3], " py%d=%4d", k + 1, scan_corners.corner_y[k]);
    for (int i = 0; i < 4; ++i) put_text(text[i], 68, int16_t(26 + i), 7, 1);
    put_lines(texts::CORNER_PROMPTS[k], 67, 17, 7, 1);
}

// The pointer over the image window moves the crosshair onto the image
// pixel under it, kept inside the image.
void crosshair_to_pointer(BrowseState& s, int16_t x, int16_t y) {
    if (x < 0 || x > 511 || y < 40 || y > 479) return;
    s.x = int16_t(std::clamp<int>(view_x + x, 0, std::max(0, s.row_bits - 1)));
    s.y = int16_t(std::clamp<int>(view_y + (y - 40), 0, std::max(0, s.image_height - 1)));
}

// 'g': resamples the frame, or refuses it and lets the browse go on.
bool resample_at_g() {
    Homography h;
    const bool sound = editor_picture_perspective()
                           ? frame_homography(frame_of(scan_corners), h)
                           : check_frame(current_scan, frame_of(scan_corners)) == FrameCheck::Ok;
    if (!sound) {
        error_box(texts::BAD_FRAME);
        return false;
    }
    put_lines("            /            /            ", 67, 17, 7, 1);
    open_prompt_box(texts::RESAMPLING_WAIT, 23, 17, 7, 1);
    resample_region();
    close_prompt_box();
    return true;
}

void browse(BrowseState& s) {
    view_x = view_y = 1000;  // outside every crosshair: the first pass draws the window
    clear_coordinates();     // the hint box holds the corner prompts now
    BrowsePointer pointer;
    browse_pointer_start(pointer);
    for (;;) {
        follow_crosshair(s.x, s.y);
        contours.cur_x = s.x;
        contours.cur_y = s.y;
        draw_crosshair();
        show_status(s);
        const BrowseInput in = next_browse_input(pointer);
        draw_crosshair();
        if (in.pointer) crosshair_to_pointer(s, in.x, in.y);
        const BrowseAction action = browse_key(scan_corners, s, in.key, shift_held());
        contours.cur_x = s.x;
        contours.cur_y = s.y;
        if (action == BrowseAction::Quit) return;
        if (action == BrowseAction::Resample && resample_at_g()) return;
    }
}

}  // namespace

int16_t open_image_file() {
    draw_frame_box(2, 2, 500, 430, 0, 0, 0);
    static char name[NAME_BUFFER_SIZE];
    std::memset(name, 0, sizeof name);
    // The start-up file, else the name asked for.
    FILE* file = take_startup_file();
    if (!file) file = ask_and_open(name);
    if (!file) return 0;
    // Any picture is read as the 1-bit scan of it; the browse reads that.
    static SourcePicture source;
    std::string error;
    if (!open_source_picture(file, editor_picture_options(), source, error) ||
        read_scan_header(source.file, current_scan) != ScanCheck::Ok) {
        source.close();
        std::fclose(file);
        current_scan = ScanFile{};
        error_box(texts::BAD_FILE);
        return 0;
    }
    std::memset(row_buffer, 0, sizeof row_buffer);

    BrowseState s;
    s.row_bits = current_scan.row_bits;
    s.image_height = current_scan.image_height;
    s.x = scan_corners.corner_x[0];
    s.y = scan_corners.corner_y[0];
    browse(s);

    source.close();
    std::fclose(file);
    current_scan = ScanFile{};
    return 1;
}

void show_image_window(int16_t column_byte, int16_t top) {
    draw_frame_box(0, 0, 500, 430, 0, 0, 0);
    // From the browse, column_byte is at most 32767 / 8, so the 64 bytes stay
    // inside row_buffer; other callers' values outside it draw no rows.
    if (current_scan.file && column_byte >= 0 && column_byte + 64 <= ROW_BUFFER_SIZE && top >= 0) {
        const int last = std::min(top + 479, current_scan.image_height - 1);
        seek_image_row(current_scan, last);
        for (int y = last; y >= top; --y) {
            read_next_row(current_scan);
            // Rows past screen row 479 land in display memory below the picture.
            gfx::video_copy(80L * (40 + (y - top)), row_buffer + column_byte, 64);
        }
    }
    gfx::set_colour(7);
    gfx::rectangle(gfx::RECT_BORDER, 0, 0, 511, 439);
    render_state.pen_colour = -1;
    // Keys typed while the window was drawn are dropped, not read one by one,
    // so input still to come (a script) is not consumed.
    console_flush_keys();
}

void draw_crosshair() {
    const int h = contours.cur_x - view_x, v = contours.cur_y - view_y;
    for (int i = -99; i <= 99; ++i) invert_pixel(h + i, v);
    for (int i = -99; i <= 99; ++i) invert_pixel(h, v + i);
    // The pen was changed behind the pixel sinks' back.
    render_state.pen_colour = -1;
}

void resample_region() {
    if (!current_scan.file) return;
    if (editor_picture_perspective()) {
        const char* reason = nullptr;
        perspective_resample(current_scan, frame_of(scan_corners), glyph.glyph_bitmap, reason);
        return;
    }
    resample_scan(current_scan, frame_of(scan_corners), glyph.glyph_bitmap);
}
