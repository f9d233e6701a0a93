// Dot-matrix files and the background display.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr long MATRIX_DATA_OFFSET = 4;

enum class MatrixRead { Ok, SeekFailed, Short };

// Reads the 256 records of an open file into bitmap (65,536 cells of 0 or 1).
// A record the file holds only in part counts its missing bytes as no ink.
// On failure bitmap is left untouched.
MatrixRead read_matrix(FILE* file, uint8_t* bitmap);

int16_t open_matrix_file();
void draw_background(int16_t mask, int16_t columns, int16_t rows);
