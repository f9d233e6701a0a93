// Text output into text cells and bevelled boxes.
#pragma once

#include <cstdint>

// The two codes draw_shape draws for; the numbers between them have no shape there.
constexpr int16_t SHAPE_LINE = 1;
constexpr int16_t SHAPE_BOX = 4;

// Foreground comes before background here, the reverse of put_text and put_lines; swapped
// arguments would still compile.
void put_char(uint8_t character, int16_t foreground, int16_t background);
void put_text(const char* text, int16_t column, int16_t row, int16_t background,
              int16_t foreground);
// Returns the row below the last one written, where further text can go on.
int16_t put_lines(const char* text, int16_t column, int16_t row, int16_t background,
                  int16_t foreground);
void draw_frame_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fill, int16_t light,
                    int16_t dark);
void draw_shape(int16_t shape, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
