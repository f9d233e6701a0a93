// The graphics surface: an array of palette indices covering the whole
// display memory, drawn into directly. The visible picture is the first
// HEIGHT rows; every change there moves the picture generation so a host
// knows when to present.
#include "platform/surface.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/font.h"
#include "platform/host.h"

namespace gfx {

// Indexed by colour number. Entry 6 is brown, with its green halved to 0x55, where the pattern of
// its neighbours would give dark yellow.
const Rgb VGA_PALETTE[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

// One byte for each pixel, row after row: pixel (x, y) is at y * WIDTH + x. Rows from HEIGHT on
// can be drawn and read but are not shown.
uint8_t pixels[MEMORY_ROWS * WIDTH];

// All drawing state in one structure, so that set_video_mode can restore every default by one
// assignment.
struct State {
    int mode = 18;
    // Added to view coordinates to give physical ones; it may be negative.
    int origin_x = 0, origin_y = 0;
    // Clip rectangle, physical and inclusive, already limited to the memory.
    int clip_x1 = 0, clip_y1 = 0, clip_x2 = WIDTH - 1, clip_y2 = HEIGHT - 1;
    bool wrap = true;
    int colour = 15;
    int pen_x = 0, pen_y = 0;  // view coordinates
    int text_row = 1, text_column = 1;
    // A GB2312 lead byte waiting for its trail byte at the next column.
    bool lead_pending = false;
    int lead_row = 0, lead_column = 0;
    uint8_t lead_byte = 0, lead_attribute = 0;
    // Moves on whenever the visible rows may have changed, even if the same colour was written
    // again.
    uint64_t generation = 1;
} st;

// The clip rectangle never reaches beyond the memory, so this one test also keeps the index inside
// pixels. A viewport wholly outside leaves the rectangle empty, and nothing is drawn.
inline void plot_physical(int px, int py, uint8_t c) {
    if (px < st.clip_x1 || px > st.clip_x2 || py < st.clip_y1 || py > st.clip_y2) return;
    pixels[py * WIDTH + px] = c;
    if (py < HEIGHT) ++st.generation;
}

// Limited by the memory, not by the clip rectangle, so pixels outside the viewport can be read;
// beyond the memory the answer is 0.
inline uint8_t read_physical(int px, int py) {
    if (px < 0 || px >= WIDTH || py < 0 || py >= MEMORY_ROWS) return 0;
    return pixels[py * WIDTH + px];
}

// Fills physical rows y1..y2 of columns x1..x2, clipped.
void fill_physical(int x1, int y1, int x2, int y2, uint8_t c) {
    x1 = std::max(x1, st.clip_x1);
    x2 = std::min(x2, st.clip_x2);
    y1 = std::max(y1, st.clip_y1);
    y2 = std::min(y2, st.clip_y2);
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y)
        std::fill(&pixels[y * WIDTH + x1], &pixels[y * WIDTH + x2] + 1, c);
    // After clipping y1 is the top row, so it alone tells whether a visible row was touched.
    if (y1 < HEIGHT) ++st.generation;
}

// Bresenham's line, both ends included. From (0,0) to (3,1) dx is 3, dy is -1 and err starts at 2;
// the points are (0,0), (1,0), (2,1) and (3,1). Clipping is done pixel by pixel, so it never
// changes the slope.
void line_physical(int x0, int y0, int x1, int y1, uint8_t c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot_physical(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// One text cell of 8 x 16 pixels, not clipped to the viewport: the character
// service writes physical display memory.
void draw_cell_rows(int row, int column, const uint8_t* rows8, uint8_t attribute) {
    if (row < 1 || row > TEXT_ROWS || column < 1 || column > TEXT_COLUMNS) return;
    // The low four bits are the character's colour and the high four the background: 0x1F is
    // colour 15 on 1.
    uint8_t fg = attribute & 15, bg = attribute >> 4;
    int x0 = (column - 1) * 8, y0 = (row - 1) * 16;
    for (int r = 0; r < 16; ++r) {
        uint8_t bits = rows8 ? rows8[r] : 0;
        uint8_t* p = &pixels[(y0 + r) * WIDTH + x0];
        // The highest bit is the leftmost pixel. Without rows the whole cell becomes background.
        for (int b = 0; b < 8; ++b) p[b] = (bits & (0x80 >> b)) ? fg : bg;
    }
    ++st.generation;
}

}  // namespace

void set_video_mode(int mode) {
    std::fill(std::begin(pixels), std::end(pixels), 0);
    // The count outlives the reset and goes one further; starting again at 1, it could match a
    // value the host has already presented.
    uint64_t generation = st.generation;
    st = State{};
    st.mode = mode;
    st.generation = generation + 1;
    if (Host* h = current_host()) h->video_mode_changed(mode);
}

int video_mode() { return st.mode; }

// Moves the coordinates only; the clip rectangle stays where set_viewport put it.
void set_origin(int x, int y) {
    st.origin_x = x;
    st.origin_y = y;
}

void set_viewport(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // The origin keeps the corner as given, while the clip is cut to the memory. With x1 = -10 the
    // origin is -10 and the clip starts at 0, so view x 10 falls on the first physical column.
    st.origin_x = x1;
    st.origin_y = y1;
    st.clip_x1 = std::max(x1, 0);
    st.clip_y1 = std::max(y1, 0);
    st.clip_x2 = std::min(x2, WIDTH - 1);
    st.clip_y2 = std::min(y2, MEMORY_ROWS - 1);
}

void set_text_wrap(bool on) { st.wrap = on; }

void set_colour(int c) { st.colour = c; }
int colour() { return st.colour; }

void set_pixel(int x, int y) { plot_physical(x + st.origin_x, y + st.origin_y, st.colour & 15); }

int get_pixel(int x, int y) { return read_physical(x + st.origin_x, y + st.origin_y); }

void move_to(int x, int y) {
    st.pen_x = x;
    st.pen_y = y;
}

void line_to(int x, int y) {
    line_physical(st.pen_x + st.origin_x, st.pen_y + st.origin_y, x + st.origin_x, y + st.origin_y,
                  st.colour & 15);
    // The pen moves to the end even when the line was clipped away, so the next line_to joins on
    // correctly.
    st.pen_x = x;
    st.pen_y = y;
}

void rectangle(int kind, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 += st.origin_x;
    x2 += st.origin_x;
    y1 += st.origin_y;
    y2 += st.origin_y;
    uint8_t c = st.colour & 15;
    if (kind == RECT_FILL) {
        fill_physical(x1, y1, x2, y2, c);
        return;
    }
    // Any kind but RECT_FILL gives the outline: top, bottom, left, right. Each side is clipped by
    // itself, so a side outside the viewport is left out and not drawn along its edge.
    fill_physical(x1, y1, x2, y1, c);
    fill_physical(x1, y2, x2, y2, c);
    fill_physical(x1, y1, x1, y2, c);
    fill_physical(x2, y1, x2, y2, c);
}

// A saved rectangle: width and height as two 16-bit words, then one byte per
// pixel, row by row.
long image_size(int x1, int y1, int x2, int y2) {
    // Both corners belong to the rectangle: (0,0) to (9,3) is 10 by 4 pixels and takes 44 bytes.
    long w = std::abs(x2 - x1) + 1L, h = std::abs(y2 - y1) + 1L;
    return 4 + w * h;
}

void get_image(int x1, int y1, int x2, int y2, uint8_t* buffer) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // Low byte first, the order put_image reads: a width of 640 is stored as 0x80, 0x02. The
    // buffer must hold image_size bytes.
    buffer[0] = static_cast<uint8_t>(w);
    buffer[1] = static_cast<uint8_t>(w >> 8);
    buffer[2] = static_cast<uint8_t>(h);
    buffer[3] = static_cast<uint8_t>(h >> 8);
    uint8_t* out = buffer + 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *out++ = read_physical(x1 + x + st.origin_x, y1 + y + st.origin_y);
}

// The editor puts saved rectangles back with action 3, a plain copy; every
// action is treated as that copy.
void put_image(int x, int y, const uint8_t* buffer, int /*action*/) {
    int w = buffer[0] | buffer[1] << 8, h = buffer[2] | buffer[3] << 8;
    const uint8_t* in = buffer + 4;
    int px0 = x + st.origin_x, py0 = y + st.origin_y;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c, ++in) {
            int px = px0 + c, py = py0 + r;
            // The loop still advances in for a clipped pixel, so the ones after it keep their
            // places.
            if (px < st.clip_x1 || px > st.clip_x2 || py < st.clip_y1 || py > st.clip_y2) continue;
            pixels[py * WIDTH + px] = *in;
        }
    }
    ++st.generation;
}

void set_text_position(int row, int column) {
    st.text_row = row;
    st.text_column = column;
}

int text_row() { return st.text_row; }
int text_column() { return st.text_column; }

// Draws at the text position without moving it, so the caller sets the position for each byte. A
// GB2312 character takes two calls, the second one column to the right on the same row.
void write_char(uint8_t character, uint8_t attribute) {
    int row = st.text_row, column = st.text_column;
    if (st.lead_pending) {
        // Cleared whatever comes next. If this byte does not complete the pair, the lead's cell
        // stays blank and the byte is handled on its own below.
        st.lead_pending = false;
        bool adjacent = row == st.lead_row && column == st.lead_column + 1;
        if (adjacent && character >= 0xA1 && character <= 0xFE) {
            const uint16_t* g = wide_glyph(st.lead_byte, character);
            uint8_t left[16], right[16];
            for (int r = 0; r < 16; ++r) {
                // The high byte of each 16-pixel row is the left cell and the low byte the right;
                // a missing glyph leaves both blank.
                left[r] = g ? static_cast<uint8_t>(g[r] >> 8) : 0;
                right[r] = g ? static_cast<uint8_t>(g[r]) : 0;
            }
            draw_cell_rows(st.lead_row, st.lead_column, left, st.lead_attribute);
            // Each half keeps the attribute its own byte was written with.
            draw_cell_rows(row, column, right, attribute);
            return;
        }
    }
    if (character >= 0xA1 && character <= 0xFE) {
        // Shown blank until the trail byte arrives next door.
        st.lead_pending = true;
        st.lead_row = row;
        st.lead_column = column;
        st.lead_byte = character;
        st.lead_attribute = attribute;
        draw_cell_rows(row, column, nullptr, attribute);
        return;
    }
    // Bytes 0x80 to 0xA0 and 0xFF have no glyph here and blank the cell.
    draw_cell_rows(row, column, character < 0x80 ? narrow_glyph(character) : nullptr, attribute);
}

// Writes packed pixels, eight to a byte, as colour 15 or 0, past the origin and the clip
// rectangle. WIDTH / 8 bytes make a row, so that offset is the start of the second row; bytes that
// fall outside the memory are skipped.
void video_copy(long offset, const uint8_t* bytes, size_t count) {
    const long limit = static_cast<long>(MEMORY_ROWS) * (WIDTH / 8);
    bool visible = false;
    for (size_t i = 0; i < count; ++i) {
        long at = offset + static_cast<long>(i);
        if (at < 0 || at >= limit) continue;
        uint8_t* p = &pixels[at * 8];
        for (int b = 0; b < 8; ++b) p[b] = (bytes[i] & (0x80 >> b)) ? 15 : 0;
        if (at < static_cast<long>(HEIGHT) * (WIDTH / 8)) visible = true;
    }
    if (visible) ++st.generation;
}

uint8_t physical_pixel(int x, int y) { return read_physical(x, y); }
// The live array, not a copy: later drawing shows through this pointer.
const uint8_t* memory() { return pixels; }
uint64_t picture_generation() { return st.generation; }

}  // namespace gfx
