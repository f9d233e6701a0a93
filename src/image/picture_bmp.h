// BMP of 4, 8, 16, 24 or 32 bits per pixel. The reader takes an open file from its start into the reducer
// and returns false with a one-line reason when the file cannot be read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/picture_grey.h"

bool read_bmp_picture(FILE* file, GreyReducer& out, std::string& error);
// The bits per pixel field of a BMP header (0 when the header is shorter).
int bmp_bits_per_pixel(const uint8_t* head, size_t size);
