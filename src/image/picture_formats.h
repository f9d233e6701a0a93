// The format readers behind open_source_picture: each reads an open file
// from its start into the reducer, row by row where the format allows, and
// returns false with a one-line reason when the file cannot be read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/picture_grey.h"

bool read_png_picture(FILE* file, GreyReducer& out, std::string& error);
bool read_jpeg_picture(FILE* file, GreyReducer& out, std::string& error);
bool read_tiff_picture(FILE* file, GreyReducer& out, std::string& error);
// Binary PGM and PPM (P5, P6); the plain ones (P2, P3) are refused.
bool read_pnm_picture(FILE* file, GreyReducer& out, std::string& error);
// PBM, plain or binary (P1, P4): a set pixel is black.
bool read_pbm_picture(FILE* file, GreyReducer& out, std::string& error);
// BMP of 4, 8, 16, 24 or 32 bits per pixel.
bool read_bmp_picture(FILE* file, GreyReducer& out, std::string& error);

// The bits per pixel field of a BMP header (0 when the header is shorter).
int bmp_bits_per_pixel(const uint8_t* head, size_t size);
// Size of the open file; -1 when it cannot be told.
long picture_file_size(FILE* file);
