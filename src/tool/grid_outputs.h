// The 256x256 grid (x * 256 + y, bit 0 ink) as the files the tool writes
// from it: a dot-matrix file and a PNG picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The dot-matrix form: 4 zero header bytes, then record y = grid row y, the
// most significant bit of byte j being x = 8 * j.
std::vector<uint8_t> matrix_bytes(const uint8_t* bitmap);

// A 256x256 one-bit grey PNG, ink black on white; false when libpng fails.
bool grid_png_bytes(const uint8_t* bitmap, std::string& out);
