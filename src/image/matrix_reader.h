// Reading dot-matrix files: a 4-byte header, then 256 records of 32 bytes.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr long MATRIX_DATA_OFFSET = 4;

enum class MatrixRead { Ok, SeekFailed, Short };

// Reads the 256 records of an open file into bitmap (65,536 cells of 0 or 1).
// A record the file holds only in part counts its missing bytes as no ink.
// On failure bitmap is left untouched.
MatrixRead read_matrix(FILE* file, uint8_t* bitmap);
