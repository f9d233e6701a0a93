// The 640 x 480, 16-colour graphics surface with its text cells. Pixels hold
// palette indices 0..15 of the default VGA palette. Display memory continues
// below the visible rows (the scan browser writes rows past 479).
// Coordinates are view coordinates unless a function says physical:
// physical = view + origin; drawing is clipped to the viewport.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int MEMORY_ROWS = 819;  // 64 KB of one-bit plane / 80 bytes per row
constexpr int TEXT_ROWS = 30;
constexpr int TEXT_COLUMNS = 80;

constexpr int RECT_BORDER = 2;
constexpr int RECT_FILL = 3;

// Mode 18: 640 x 480 graphics, cleared, default palette, origin (0, 0),
// viewport the whole screen. Mode 3: text mode (the surface is cleared).
void set_video_mode(int mode);
int video_mode();

void set_origin(int x, int y);
// Physical rectangle; clipping goes to it and the origin to its top-left.
void set_viewport(int x1, int y1, int x2, int y2);
void set_text_wrap(bool on);

void set_colour(int colour);
int colour();

void set_pixel(int x, int y);  // in the pen colour, clipped
int get_pixel(int x, int y);   // colour index; 0 outside the memory
void move_to(int x, int y);
void line_to(int x, int y);  // both ends drawn, pen position moves
void rectangle(int kind, int x1, int y1, int x2, int y2);

// Saved rectangles: image_size bytes for get_image, put back exactly.
long image_size(int x1, int y1, int x2, int y2);
void get_image(int x1, int y1, int x2, int y2, uint8_t* buffer);
void put_image(int x, int y, const uint8_t* buffer, int action);

// Text cells, 1-based row and column, always physical.
void set_text_position(int row, int column);
// One byte at the text position with attribute background * 16 + foreground;
// the position does not move. A GB2312 lead byte is drawn together with the
// trail byte written next at the following column of the same row.
void write_char(uint8_t character, uint8_t attribute);

// One-bit copy into display memory at byte offset 80 * row + byte column:
// set bits become colour 15, clear bits colour 0. Physical, not clipped to
// the viewport; bytes past the display memory are dropped.
void video_copy(long offset, const uint8_t* bytes, size_t count);

// For hosts and tests: physical pixel (x, y) of the whole display memory,
// and a counter that moves on every change of the visible picture.
uint8_t physical_pixel(int x, int y);
const uint8_t* memory();  // MEMORY_ROWS rows of WIDTH bytes
uint64_t picture_generation();

// The text position last set (1-based).
int text_row();
int text_column();

// Red, green, blue of the 16 colours of the default VGA palette.
struct Rgb {
    uint8_t r, g, b;
};
extern const Rgb VGA_PALETTE[16];

}  // namespace gfx
